// The pivot-reuse check of a pass with MA48: whether the pivots kept on the
// pivot work file can factorise this pass's left-hand side.  The kept
// matrix (section "LH1 " or "LH2 ") is laid in front of the new one in the
// nonzero arrays, every new entry is looked up in its kept column, and the
// entries not found ("new" entries) are placed relative to the diagonal
// blocks of the permuted matrix.  Then either the new values go onto the
// kept pattern (reuse, MA48B JOB 2), or the pivot information is modified
// to take the new entries (JOB 2 when all lie above the blocks, JOB 81 when
// some lie in a non-triangular block), or a fresh analysis follows, of the
// new matrix or, when keeping adding, of the union of both patterns.
//
// Arrays: the nonzero arrays of pqmnz, and COLPTR, IWW and IKEEP1 of the
// run tables (hsinc5).  IWW(1..N+1) holds the new matrix's column starts
// while the kept ones are in COLPTR; IWW(N+2..2N+1) the permuted position
// of every column; from V = 2N+1 four block tables of N words (first row of
// the block, negative for a triangular block; last row; block number;
// block size).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "services/core/errmsg.hpp"

namespace linear {

struct Pqsim3Args {
    bool reusePivots = true;            // pqpf1 word 14
    bool firstAttempt = true;           // not redone after an enlargement
    bool reuseFailed = false;           // reuse already failed in this call
    bool usedlu = false;                // USEDLU
    bool cpuReport = false;             // pqpf1 word 11
    std::int32_t pass = 1;
    std::int32_t subint = 1;            // pqpf1 word 1
    std::int32_t subtry = 1;            // SUBTRY
    std::int32_t kmstsl = 1;            // KMSTSL
    std::int32_t n = 0;                 // TOTROW
    std::int32_t lhsnz = 0;             // LHSNZ, in/out
    std::int32_t lhsnzpivot = 0;        // LHSNZPIVOT, in/out
    std::int32_t lhsnzpiv1 = 0;         // LHSNZPIV1, out
    int unit = 0;                       // PWK channel
    bool fresh = true;                  // out: MA48A must analyse
    std::string lhsath = "????";        // LHSATH, out
    bool keepAdding = false;            // KeepAddingToRUPivLHSMA48
    bool transpose = false;
    std::string pivath = "????";        // PIVATH, in
    bool modifyPivotInfo = false;       // out: ModifyPivotInfo
    bool noPartialReuse = false;        // out: forbids JOB 81
    bool debugMark = false;             // out: DEBG(180), a comparison was made
    std::string modify = "     ";       // modify setting: "no", "above" or other
};
// Decides whether the kept pivots serve this pass: reuse them, modify the
// pivot information for the new entries, or analyse afresh.
void pqsim3(Pqsim3Args& a, services::ErrMsg& err);

// The state of one comparison, shared by its routines.
struct ReuseWalk {
    std::int32_t n = 0;
    std::int32_t offset = 0;            // OFFSET: current entries at OFFSET+1 ..
    std::int32_t nznow = 0;             // NZNOW
    std::int32_t lhsnzPivot = 0;        // LhsnzPivot
    std::int32_t nnew = 0;              // NNEW: collected after the current entries
    std::int32_t nabove = 0, nin = 0, nbelow = 0;
    std::int32_t nb = 0;                // blocks of the kept pivots
    std::int32_t lkeep = 0;
    std::int32_t v = 0;                 // V = 2N+1
    bool pivRead = false;               // the KEEP part has been read
    bool modifyPossible = false;
    bool collecting = false;            // the new entries are collected
    bool modifyOption = false;          // "pivots modify MA48" is not no
    bool triangularLost = false;
    bool aboveOnly = false;
    bool keepAddingOption = false;      // the keep-adding option itself
    bool keepAdding = false;            // in force after the debug switches
    bool wholeSubmatrices = false;      // debug switch 149 with keep adding
    bool transposed = false;            // the left-hand side is transposed
    bool isLastLhsEntry = false;
    bool storedNewEntriesOk = true;     // every new entry was collected
    bool pivotsModified = false;
    bool allAbove = false;
    std::span<std::int32_t> colcount;   // per unpermuted column: new entries
    std::span<std::int32_t> incount;    // per permuted column: new entries in a block
    std::span<std::int32_t> abovecount; // per permuted column: new entries above the blocks
    std::span<std::int32_t> blockcount; // per block
};

// Reads the kept matrix of section lhsath in front of the current one;
// with modify or keep adding also KEEP of section pivath and the block
// tables.  result "6499" (arrays too small, nothing moved) or blank.
void pqsim3pr(ReuseWalk& w, bool modify, bool keepAdd, int unit, std::string_view lhsath, std::string_view pivath,
              std::string& result, services::ErrMsg& err);
// "below", "above" or "in" for a new entry at permuted (prow, pcol); for
// "in" the block's number and size, else -1.
std::string_view pqsim3pm2(std::int32_t prow, std::int32_t pcol, std::int32_t n, std::int32_t v, std::int32_t& blkno,
                           std::int32_t& blksz);
// Places one new entry (row, permuted column) and counts it.
std::string_view pqsim3pm1(ReuseWalk& w, std::int32_t row, std::int32_t pcol, services::ErrMsg& err);
// Decides on the collected new entries: "6600" (pivot information modified
// by pqsim3m) or "6499" (fresh analysis; the current matrix restored, or the
// union with the kept one formed).  nz: the entries on return.
void pqsim3cl(ReuseWalk& w, std::int32_t& nz, std::string_view pivath, int unit, bool cpurep, std::string& result,
              services::ErrMsg& err);
// Debug switch 149: adds, with the value 0, every missing entry of the
// submatrix (equation block by condensed variable) holding each new entry
// (row, column) of `newEntries`, each pair once, to the nz entries sorted
// by column; nz grows, and the entries are sorted again.  The variable's
// occurrence in the equation (EQOCCINFO) decides which entries: when it is
// single, every argument ranges over its declared set and one at least is
// an ALL index of the equation, the entries are those the indices reach
// (the special case); otherwise the whole submatrix.  No entry goes beyond
// maxpos: the first that would sets storedSubmatEntriesOk to false and ends
// the additions.
void pqsim3sm(ReuseWalk& w, std::span<const std::pair<std::int32_t, std::int32_t>> newEntries, std::int32_t& nz,
              std::int32_t maxpos, bool& storedSubmatEntriesOk, services::ErrMsg& err);
// Inserts the collected new entries into the kept pivot information.
void pqsim3m(ReuseWalk& w, std::string_view pivath, int unit, bool cpurep, std::int32_t& newne,
             services::ErrMsg& err);

// The same insertion one entry at a time (debug switch 108; under 90 the
// checks alone, before the normal insertion): each entry at the end of its
// column in both orders, every JCN value at or beyond the place moved on.
void pqsim3mi(ReuseWalk& w, std::span<const float> vals, std::span<const std::int32_t> rows,
              std::span<const std::int32_t> cols, std::span<const std::int32_t> pcols, bool checkOnly,
              services::ErrMsg& err);

// Debug switch 54: the current left-hand side copied to a file of a name
// reserved for the run (printed), and after a failed reuse the restored
// matrix compared with it (the file is then deleted).  The copy serves only
// the factorisation that made it: one still there when the solve call ends
// (the reuse succeeded, or the call failed) is deleted then.
void keepCopyOfLhs(const ReuseWalk& w, services::ErrMsg& err);
void checkRestoredLhs(std::int32_t n, std::int32_t nz, services::ErrMsg& err);
void dropCopyOfLhs(services::ErrMsg& err);

}  // namespace linear
