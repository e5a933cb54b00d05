/*
 * Decides whether the pivots of an earlier factorisation can serve the current left-hand side, and
 * rearranges the matrix to fit the answer. pqsim3 drives it: pqsim3pr moves the current matrix up
 * behind the kept pattern, the walk in pqsim3 copies values onto that pattern and collects entries
 * it lacks, and pqsim3cl then modifies the pivot information through pqsim3m, merges the patterns,
 * or puts the current matrix back. The steps share EQCOEF, EQROW and EQCOL in pqmnz, the tables
 * COLPTR, IWW and KEEP, and one ReuseWalk, and each relies on the layout the one before it left.
 */
#include "linear/reuse.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/pq48or.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpiv2lh2.hpp"
#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "harray/splitarrays.hpp"
#include "linear/codes.hpp"
#include "linear/lhs.hpp"
#include "linear/pivotfile.hpp"
#include "linear/pqmnz.hpp"
#include "linear/pqsim5.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

bool debug(int k) { return services::pqdebg()(k) != 0; }

// 1-based views of the run-table arrays, taken afresh by every routine.
struct Tables {
    std::int32_t* colptr;
    std::int32_t* iww;
    std::int32_t* keep;
    std::size_t keepSize;
    // These are raw pointers into the run tables: they dangle once a table is reallocated, and the
    // accessors check no range.
    Tables()
    {
        tables::Hsinc5& h = tables::hsinc5();
        colptr = h.colptr.data();
        iww = h.iww.data();
        keep = h.ikeep1.data();
        keepSize = static_cast<std::size_t>(h.ikeep1.size());
    }
    std::int32_t& COLPTR(std::int64_t i) { return colptr[i - 1]; }
    std::int32_t& IWW(std::int64_t i) { return iww[i - 1]; }
    std::int32_t& KEEP(std::int64_t i) { return keep[i - 1]; }
    std::span<std::int32_t> keepSpan() { return {keep, keepSize}; }
};

// Rebuilds EQCOL(1..nz) from COLPTR: every entry of column j gets j.
void columnsFromStarts(Tables& t, std::int32_t n, Pqmnz& z)
{
    // COLPTR(n + 1) must already be one past the last entry, as it ends column n. Starts 1, 3, 3,
    // 6 give EQCOL 1, 1, 3, 3, 3: an empty column adds nothing.
    for (std::int32_t j = 1; j <= n; ++j)
        for (std::int32_t k = t.COLPTR(j); k < t.COLPTR(j + 1); ++k) z.eqcol(k) = j;
}

// Sorts EQCOEF, EQROW, EQCOL(1..nz) into column order and sets COLPTR.
void sortByColumn(Tables& t, std::int32_t n, std::int32_t nz, Pqmnz& z)
{
    const auto len = static_cast<std::size_t>(nz);
    auxfiles::mc20a<float>(n, nz, {z.eqcoef.data(), len}, {z.eqrow.data(), len}, {t.colptr, static_cast<std::size_t>(n) + 1},
                           {z.eqcol.data(), len}, 0);
    // The end pointer is set here, and EQCOL is then rebuilt from the starts, so that it matches
    // the sorted rows whatever the sort left in it.
    t.COLPTR(n + 1) = nz + 1;
    columnsFromStarts(t, n, z);
}

}  // namespace

// ---- the DEBG(54) copy of the left-hand side -----------------------------

namespace {

std::string& olhName()
{
    // A non-empty name means that a copy is on disk. The name lives on between calls, so a hook
    // registered once, at the first use, clears it on a reset.
    static std::string name;
    static const bool registered = services::registerReset([] { name.clear(); });
    (void)registered;
    return name;
}

}  // namespace

void dropCopyOfLhs(ErrMsg& err)
{
    if (olhName().empty()) return;
    // The name is forgotten before the delete, so a delete that fails is not tried again by the
    // next call.
    const std::string name = olhName();
    olhName().clear();
    services::zvd1fl(name, false, err);
    if (err.isError()) RoutineTrace{"PQSIM"}.trace();
}

void keepCopyOfLhs(const ReuseWalk& w, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3PR"};
    // A copy no check read (its reuse succeeded) goes before the new one.
    dropCopyOfLhs(err);
    if (err.isError()) return;
    Pqmnz& z = pqmnz();
    Tables t;
    std::string name(512, ' ');
    services::zvtmpn(".olh", name, err);
    if (kTrace.failed(err)) return;
    int unit = 0;
    services::zvuni2("new", unit, "OLHUN ", err);
    if (kTrace.failed(err)) return;
    int opened = 0, recl = 0;
    services::opseq(unit, services::trimmed(name), "new", "unformatted", 0, recl, opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) return kTrace.fail("E-OLH not open", err);
    // Remembered as soon as the file is open, so that dropCopyOfLhs can still find the file if one
    // of the writes below fails.
    olhName() = services::trimmed(name);
    services::zvto1(" [DEBG(54). Copy of the LHS on '%t'.]", olhName(), 0, err);
    if (kTrace.failed(err)) return;
    // checkRestoredLhs reads the three arrays back in this order: values, rows, column starts.
    // Just n starts are written, without the end pointer; the end of the last column follows from
    // the number of entries.
    harray::wr1r1b(unit, {z.eqcoef.data(), static_cast<std::size_t>(w.nznow)}, 1, w.nznow, 8000, pwk::kLabel, err);
    if (!err.isError())
        harray::wr1i1b(unit, {z.eqrow.data(), static_cast<std::size_t>(w.nznow)}, 1, w.nznow, 8000, pwk::kLabel, err);
    if (!err.isError()) harray::wr1i1b(unit, {t.colptr, static_cast<std::size_t>(w.n)}, 1, w.n, 8000, pwk::kLabel, err);
    if (kTrace.failed(err)) return;
    if (debug(kDebugPrintCurrentLhs)) {
        const std::int32_t shown = std::min(w.nznow, 6000);
        const auto line = [&](std::string_view fmt, std::int32_t i, float r) {
            services::zvtog("t", 0, fmt, R"(\x)", R"(\x)", " ", " ", " ", i, 0, r, 0.0f, err);
            return !kTrace.failed(err);
        };
        if (!kTrace.print("    DEBG(32) output from PQSIM3", err) || !kTrace.print("EQCOEF:", err)) return;
        for (std::int32_t k = 1; k <= shown; ++k)
            if (!line(" %r", 0, z.eqcoef(k))) return;
        if (!kTrace.print("EQROW:", err)) return;
        for (std::int32_t k = 1; k <= shown; ++k)
            if (!line(" %i", z.eqrow(k), 0.0f)) return;
        if (!kTrace.print("COLPTR:", err)) return;
        for (std::int32_t j = 1; j <= w.n; ++j)
            if (!line(" %i", t.COLPTR(j), 0.0f)) return;
        if (!kTrace.print("End of DEBG(32) output from PQSIM3", err)) return;
    }
    services::clfile(unit, "keep", err);
    if (kTrace.failed(err)) return;
}

void checkRestoredLhs(std::int32_t n, std::int32_t nz, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM"};
    // No remembered name means that no copy was written, so there is nothing to compare and that
    // is no error.
    if (olhName().empty()) return;
    Pqmnz& z = pqmnz();
    Tables t;
    int unit = 0;
    services::zvuni2("new", unit, "OLHUN ", err);
    if (kTrace.failed(err)) return;
    int opened = 0, recl = 0;
    services::opseq(unit, olhName(), "old", "unformatted", 0, recl, opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) return kTrace.fail("E-OLH not open", err);
    // Twice the restored count leaves room to read a copy that has more entries than the restored
    // matrix, so that such a mismatch can reach pqcsp. The max keeps the vectors non-empty when nz
    // is 0.
    std::vector<float> a(static_cast<std::size_t>(std::max(nz, 1)) * 2);
    std::vector<std::int32_t> r(a.size()), p(static_cast<std::size_t>(n) + 1);
    std::string buffer(4, ' ');
    std::int32_t count = 0, rows = 0, starts = 0;
    harray::r1r1bd(unit, "OLH", a, 1, count, pwk::kLabel, buffer, err);
    if (!err.isError()) harray::r1i1bd(unit, "OLH", r, 1, rows, pwk::kLabel, buffer, err);
    if (!err.isError()) harray::r1i1bd(unit, "OLH", p, 1, starts, pwk::kLabel, buffer, err);
    // The file is closed and deleted even after a failed read. That step has a message of its own,
    // so it cannot replace the read error tested after it.
    ErrMsg closing;
    services::clfile(unit, "delete", closing);
    olhName().clear();
    if (kTrace.failed(err)) return;
    ColumnMatrix restored{nz, {z.eqcoef.data(), static_cast<std::size_t>(nz)}, {z.eqrow.data(), static_cast<std::size_t>(nz)},
                          {t.colptr, static_cast<std::size_t>(n)}};
    ColumnMatrix copy{count, {a.data(), static_cast<std::size_t>(count)}, {r.data(), static_cast<std::size_t>(rows)},
                      {p.data(), static_cast<std::size_t>(n)}};
    pqcsp(n, restored, copy, err);
    if (kTrace.failed(err)) return;
    if (!kTrace.print(" [DEBG(54). Checked restored LHS is ok]", err)) return;
}

// ---- pqsim3pr ------------------------------------------------------------

void pqsim3pr(ReuseWalk& w, bool modify, bool keepAdd, int unit, std::string_view lhsath, std::string_view pivath,
              std::string& result, ErrMsg& err)
{
    // Lays out the arrays for the walk. Places 1..offset take the kept pattern, offset + 1 ..
    // offset + nznow the current matrix, and new entries will follow that; with 100 kept and 90
    // current entries the first new one goes to place 191. IWW takes the current column starts,
    // since COLPTR comes to describe the kept pattern.
    constexpr RoutineTrace kTrace{"PQSIM3PR"};
    result = kReuseGoOn;
    Pqmnz& z = pqmnz();
    Tables t;
    const std::int32_t n = w.n;
    // This has to come before the move, because the copy is written from place 1 onwards and with
    // the current COLPTR.
    if (debug(kDebugWriteCurrentLhs)) {
        // A copy of the current left-hand side for the check after a reuse,
        // on a name reserved for this run (never a fixed name that would
        // replace whatever file has it).
        keepCopyOfLhs(w, err);
        if (kTrace.failed(err)) return;
    }
    // Both sizes count, because EQCOL has a length of its own, mmnz2. The sums are formed in 64
    // bits so that two large counts cannot wrap. Nothing has been moved yet, so giving up here
    // leaves the current matrix as it was.
    if (static_cast<std::int64_t>(w.offset) + w.nznow > z.mmnz48 ||
        static_cast<std::int64_t>(w.offset) + w.nznow > z.mmnz2) {
        if (!kTrace.print("(Unable to reuse pivots - MMNZ too small)", err)) return;
        result = kReuseGiveUp;
        return;
    }
    // From the top down, because the two ranges overlap when offset is less than nznow, and an
    // upward pass would overwrite entries still to be moved.
    for (std::int32_t i = w.nznow; i >= 1; --i) {
        z.eqcoef(i + w.offset) = z.eqcoef(i);
        z.eqrow(i + w.offset) = z.eqrow(i);
        z.eqcol(i + w.offset) = z.eqcol(i);
    }
    for (std::int32_t j = 1; j <= n; ++j) t.IWW(j) = t.COLPTR(j);
    t.IWW(n + 1) = w.nznow + 1;
    // readLh fills EQROW from place 1 and replaces COLPTR, so the move above and the starts saved
    // in IWW must come first.
    if (!pwk::readLh(unit, lhsath, {z.eqrow.data(), static_cast<std::size_t>(z.mmnz)}, w.lhsnzPivot,
                     {t.colptr, static_cast<std::size_t>(n) + 1}, n, kTrace, err))
        return;
    t.COLPTR(n + 1) = w.lhsnzPivot + 1;
    // A kept position that the current matrix lacks stays a stored zero. This is what lets a
    // pattern larger than the current one carry the current matrix without changing its values.
    for (std::int32_t k = 1; k <= w.offset; ++k) z.eqcoef(k) = 0.0f;
    // The pivot information is needed only to place new entries. Without either option it stays
    // unread, and the walk in pqsim3 stops at the first entry the kept pattern lacks.
    if (!modify && !keepAdd) return;
    if (w.pivRead) return kTrace.internal("E-IKEEP1Read should never be true here", err);
    std::int32_t nrows = 0;
    pqsim5a(unit, n, w.lhsnzPivot, false, pivath, true, t.keepSpan(), w.lkeep, w.nb, nrows, err);
    if (kTrace.failed(err)) return;
    w.pivRead = true;
    // Inverts the column permutation: KEEP(n + c) is the matrix column at permuted place c, and
    // IWW(n + 1 + col) becomes the permuted place of column col. The n + 1 steps over the saved
    // column starts.
    for (std::int32_t c = 1; c <= n; ++c) t.IWW(n + 1 + t.KEEP(n + c)) = c;
    w.v = 2 * n + 1;
    const std::int32_t v = w.v;
    // Four tables of n words follow from IWW(v + 1), indexed by permuted row: the first column of
    // the row's diagonal block, its last column, the block number and the block size. A negative
    // first column marks a triangular block. With blocks of size 2 and 3, the second triangular,
    // rows 3 to 5 get -3, 5, 2 and 3. IWW must therefore hold at least 6n + 1 words.
    std::int32_t s = 0;
    for (std::int32_t b = 1; b <= w.nb; ++b) {
        const std::int32_t size = t.KEEP(6 * n + 3 * b);
        // A bad size ends the loop before anything is written beyond n rows; unless the blocks so
        // far add up to n, the test after the loop reports it.
        if (size <= 0 || s + size > n) break;
        const bool triangular = t.KEEP(6 * n + 1 + 3 * b) < 0;
        for (std::int32_t r = s + 1; r <= s + size; ++r) {
            t.IWW(v + r) = triangular ? -(s + 1) : s + 1;
            t.IWW(v + n + r) = s + size;
            t.IWW(v + 2 * n + r) = b;
            t.IWW(v + 3 * n + r) = size;
        }
        s += size;
    }
    if (s != n) return kTrace.internal("E-ColsBefore problem", err);
}

// ---- pqsim3pm2, pqsim3pm1 ------------------------------------------------

std::string_view pqsim3pm2(std::int32_t prow, std::int32_t pcol, std::int32_t n, std::int32_t v, std::int32_t& blkno,
                           std::int32_t& blksz)
{
    // Compares pcol with the column range of the block that holds prow, from the tables pqsim3pr
    // filled. With blocks on 1..2 and 3..5, row 4 has column 2 below and column 5 in, and row 1
    // has column 3 above. The abs takes off the triangular mark. blkno and blksz stay -1 unless
    // the answer is "in".
    Tables t;
    blkno = -1;
    blksz = -1;
    if (pcol < std::abs(t.IWW(v + prow))) return "below";
    if (t.IWW(v + n + prow) < pcol) return "above";
    blkno = t.IWW(v + 2 * n + prow);
    blksz = t.IWW(v + 3 * n + prow);
    return "in";
}

std::string_view pqsim3pm1(ReuseWalk& w, std::int32_t row, std::int32_t pcol, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3PM1"};
    Tables t;
    const std::int32_t n = w.n;
    const std::int32_t prow = t.KEEP(row);
    // The counts become the shift distances in pqsim3m, so the numbering matters: colcount goes by
    // the matrix's own column, incount and abovecount by the permuted one. An entry is counted
    // even if pqsim3 then finds no room to store it, so counts and stored entries agree only while
    // storedNewEntriesOk holds.
    ++w.colcount[static_cast<std::size_t>(t.KEEP(n + pcol) - 1)];
    std::int32_t blkno = 0, blksz = 0;
    const std::string_view pos = pqsim3pm2(prow, pcol, n, w.v, blkno, blksz);
    std::string detail(pos);
    if (pos == "below") {
        ++w.nbelow;
    } else if (pos == "above") {
        ++w.nabove;
        ++w.abovecount[static_cast<std::size_t>(pcol - 1)];
    } else if (pos == "in") {
        ++w.nin;
        ++w.incount[static_cast<std::size_t>(pcol - 1)];
        ++w.blockcount[static_cast<std::size_t>(blkno - 1)];
        detail = prow == pcol ? "in (on " : prow < pcol ? "in (above " : "in (below ";
        detail += t.IWW(w.v + prow) < 0 ? "diag in triangular)" : "diagonal)";
    } else {
        kTrace.unexpected("PosString: ", pos, err);
        return pos;
    }
    if (debug(kDebugKeepAddingReport)) {
        services::zvto2i(" This entry would be in row %i and col %i of permuted matrix.", R"(\x)", prow, pcol, err);
        if (kTrace.failed(err)) return pos;
        services::zvto1(" This entry would be %t diagonal blocks in permuted matrix.", detail, 0, err);
        if (kTrace.failed(err)) return pos;
        if (pos == "in") {
            services::zvto2i(" This is diagonal block number %i, of size %i.", R"(\x)", blkno, blksz, err);
            if (kTrace.failed(err)) return pos;
        }
    }
    return pos;
}

// ---- pqsim3cl ------------------------------------------------------------

void pqsim3cl(ReuseWalk& w, std::int32_t& nz, std::string_view pivath, int unit, bool cpurep, std::string& result,
              ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3CL"};
    // Settles the outcome once the walk has ended, in order of preference: modified pivots, else
    // the union of both patterns, else the current matrix as it came. The last two both return
    // kReuseGiveUp, so the caller factorises afresh; with the union, the larger pattern has places
    // for the entries of both matrices when it is compared next time.
    result = kReuseGoOn;
    Pqmnz& z = pqmnz();
    const std::int32_t n = w.n;
    if (w.modifyPossible) {
        // A walk is abandoned only when it does not collect new entries, and modifyPossible can be
        // true only when it does, so the walk must have reached the last entry here.
        if (!w.isLastLhsEntry) return kTrace.internal("E-Expect IsLastLHSEntry to be true", err);
        const std::pair<std::int32_t, std::string_view> counts[] = {
            {w.nabove, "above"}, {w.nin, "in"}, {w.nbelow, "below"}};
        for (const auto& [count, where] : counts) {
            services::zvto1(R"(Are %i "new" entries %t the diagonal blocks.)", where, count, err);
            if (kTrace.failed(err)) return;
        }
        if (debug(kDebugNewEntryBlocks) && w.nin > 0) {
            Tables t;
            std::int32_t blocks = 0, total = 0;
            for (std::int32_t b = 1; b <= w.nb; ++b) {
                const std::int32_t count = w.blockcount[static_cast<std::size_t>(b - 1)];
                if (count == 0) continue;
                const bool triangular = t.KEEP(6 * n + 1 + 3 * b) < 0;
                const std::int32_t size = t.KEEP(6 * n + 3 * b);
                services::zvtog("t", 0, R"([Found %i "new" entries in %t block number %i size %r])", R"(\x)", R"(\x)",
                                triangular ? "originally triangular" : "non-triangular", " ", " ", count, b,
                                static_cast<float>(size), 0.0f, err);
                if (kTrace.failed(err)) return;
                if (!triangular) {
                    ++blocks;
                    total += size;
                }
            }
            services::zvtog("t", 0, R"(Found "new" entries in %i %t of total size %i)", R"(\x)", R"(\x)",
                            "non-triangluar blocks", " ", " ", blocks, total, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }
    // Every new entry must have been collected for either use of them: a
    // modification or a union that missed one would factorise another matrix.
    const bool usable = w.collecting && w.storedNewEntriesOk && w.isLastLhsEntry;
    // nbelow must be 0 because an entry below the diagonal blocks would break the block triangular
    // form the pivots rest on; entries in or above the blocks keep it. With aboveOnly an entry
    // inside a block rules the modification out as well.
    if (usable && w.modifyPossible && w.modifyOption && !w.triangularLost && (w.nabove > 0 || w.nin > 0) &&
        w.nbelow == 0) {
        if (!w.aboveOnly) {
            w.pivotsModified = true;
            w.allAbove = w.nin == 0;
        } else if (w.nin == 0) {
            w.pivotsModified = true;
            w.allAbove = true;
        } else {
            services::zvto2(R"(\n [Not reusing pivots since are "new" entries in)", R"(\n   the diagonal blocks.])", " ",
                            " ", 0, 0, err);
            if (kTrace.failed(err)) return;
            manref::manreftt("zkd9.5.2", "[See section 5.2 of ZKD-9.]", err);
            if (kTrace.failed(err)) return;
        }
    }
    if (w.pivotsModified) {
        std::int32_t newne = 0;
        pqsim3m(w, pivath, unit, cpurep, newne, err);
        if (kTrace.failed(err)) return;
        nz = newne;
        result = kReuseModified;
        return;
    }
    Tables t;
    if (!usable || !w.keepAddingOption || !w.keepAdding) {
        // Back to the current matrix, with its own end pointer.
        nz = w.nznow;
        // Upwards this time: the entries move down by offset, so each source is read before a
        // later step can overwrite it.
        for (std::int32_t i = 1; i <= w.nznow; ++i) {
            z.eqcoef(i) = z.eqcoef(i + w.offset);
            z.eqrow(i) = z.eqrow(i + w.offset);
            z.eqcol(i) = z.eqcol(i + w.offset);
        }
        for (std::int32_t j = 1; j <= n + 1; ++j) t.COLPTR(j) = t.IWW(j);
    } else {
        // The walk has already put the current values on the kept pattern, so the union needs just
        // the new entries appended to it. With 100 kept, 90 current and 3 new entries, places
        // 191..193 move down to 101..103 and nz becomes 103. The kept part needs its EQCOL rebuilt
        // first, because the sort reads a column for each entry.
        columnsFromStarts(t, n, z);
        const std::int32_t from = w.offset + w.nznow;
        for (std::int32_t k = 1; k <= w.nnew; ++k) {
            z.eqcoef(w.lhsnzPivot + k) = z.eqcoef(from + k);
            z.eqrow(w.lhsnzPivot + k) = z.eqrow(from + k);
            z.eqcol(w.lhsnzPivot + k) = z.eqcol(from + k);
        }
        nz = w.lhsnzPivot + w.nnew;
        // The new entries' places, before the sort mixes them in.
        std::vector<std::pair<std::int32_t, std::int32_t>> newEntries;
        if (w.wholeSubmatrices)
            for (std::int32_t k = 1; k <= w.nnew; ++k)
                newEntries.emplace_back(z.eqrow(w.lhsnzPivot + k), z.eqcol(w.lhsnzPivot + k));
        sortByColumn(t, n, nz, z);
        if (w.wholeSubmatrices) {
            bool submatOk = true;
            // Comes after the sort because it reads COLPTR to learn which entries exist. Running
            // out of room in it is no error: what it adds are zeros, so the values of the matrix
            // are the same with or without them, and submatOk is not consulted.
            pqsim3sm(w, newEntries, nz, std::min(z.mmnz48, z.mmnz2), submatOk, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (!kTrace.print(w.lhsnzPivot < w.nznow ? "(Unable to reuse pivots - more LHS entries this time)"
                                             : "(Unable to reuse pivots - one entry in new position)",
                      err))
        return;
    result = kReuseGiveUp;
}

// ---- pqsim3sm ------------------------------------------------------------

namespace {

// The equation block holding row `row` of the condensed system (blocks of
// status 'c', NEQ rows each) and the block's first row less one; 0 when
// no block holds it.
std::int32_t equationBlockOf(std::int32_t row, std::int32_t& before)
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    // done counts the rows of the status 'c' blocks passed so far. With a block of 3 rows, then
    // one of another status, then a 'c' block of 4 rows, row 5 lies in the third block and before
    // is 3. before is set only when a block is found.
    std::int64_t done = 0;
    for (std::int32_t e = 1; e <= t1.numeq; ++e) {
        if (t1.eqstat(e) != 'c') continue;
        if (row <= done + t1.neq(e)) {
            before = static_cast<std::int32_t>(done);
            return e;
        }
        done += t1.neq(e);
    }
    return 0;
}

// The condensed variable holding column `column` (ENDCMP columns each, in
// table order, as the columns are named) and its first column less one.
std::int32_t condensedVariableOf(std::int32_t column, std::int32_t& before)
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    std::int64_t done = 0;
    for (std::int32_t v = 1; v <= t1.numcvc; ++v) {
        // A variable without endogenous columns adds 0 to done and cannot match, because column is
        // greater than done whenever this test runs.
        if (column <= done + t1.endcmp(v)) {
            before = static_cast<std::int32_t>(done);
            return v;
        }
        done += t1.endcmp(v);
    }
    return 0;
}

}  // namespace

namespace {

// Room for the distinct (equation block, variable) pairs of one call.
constexpr std::size_t kMaxNewSubmat = 600;
// The nested loops of the special case reach this many indices.
constexpr std::int32_t kMaxLoopIndices = 7;

// The LHS column of each component of condensed variable cv (0 for an
// exogenous one), counted within the variable's endogenous columns.
std::vector<std::int32_t> endogenousPositions(std::int32_t cv)
{
    // The walker goes through ENDLST in one pass, so the variables before cv have to be stepped
    // through as well; each round replaces the positions, and those of cv remain at the end. For
    // three components with the second one exogenous the result is 1, 0, 2.
    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    const std::int32_t tndlst = blocks::closureListLengths().tndlst;
    closure::ListWalker walker(std::span<const std::int32_t>(
        t5.endlst.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(tndlst, 0, t5.endlst.size()))));
    std::vector<std::int32_t> position;
    for (std::int32_t v = 1; v <= cv; ++v) {
        position.assign(static_cast<std::size_t>(std::max(t1.cvcncp(v), 1)), 0);
        closure::cntpos(t1.cvcncp(v), t1.endcmp(v), walker, position);
    }
    return position;
}

// The occurrence of model variable vcno among the submatrices of equation
// eq: its number of occurrences and the start of its argument list in
// VCOCCINFO and VCOCCSINFO; false when the equation has none.
//
// EQOCCINFO holds, equation after equation in equation order, EQNSUBMAT
// occurrences of three words (variable, occurrences, start): the
// equation's own occurrences start after those of the equations before it.
bool findOccurrence(std::int32_t eq, std::int32_t vcno, std::int32_t& nocc, std::int32_t& argStart)
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    std::int64_t at = 0;
    // Finds the word before the equation's first occurrence. With 2 and 4 submatrices in the first
    // two equations, the third starts after 18 words, so its first variable number is word 19. A
    // negative count adds nothing.
    for (std::int32_t e = 1; e < eq; ++e) at += 3LL * std::max(t1.eqnsubmat(e), 0);
    for (std::int32_t k = 0; k < t1.eqnsubmat(eq); ++k, at += 3) {
        // Stops before a read past the table; pqsim3sm turns the false result into an internal
        // error.
        if (at + 3 > t1.eqoccinfo.size()) return false;
        if (t1.eqoccinfo(at + 1) != vcno) continue;
        nocc = t1.eqoccinfo(at + 2);
        argStart = t1.eqoccinfo(at + 3);
        return true;
    }
    return false;
}

// Whether the submatrix is the special case whose entries follow from the
// occurrence's arguments alone; prints why not.  In VCOCCINFO an
// argument's index number 1 .. NEQALL is the equation's ALL index of that
// number, a larger one an index of the equation's own (a sum's), shared by
// the arguments that carry the same number; VCOCCSINFO gives the set the
// argument ranges over.
bool specialCase(std::int32_t eq, std::int32_t vcno, std::int32_t nocc, std::int32_t argStart, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3SM"};
    const tables::Hsinc1& t1 = tables::hsinc1();
    // Yields false whether or not the printing fails, so a false from specialCase can mean either;
    // the caller tells the two apart by testing err afterwards.
    const auto say = [&](std::string_view text, std::int32_t i) {
        services::zvto1(text, "SpecialCase", i, err);
        return !kTrace.failed(err) && false;
    };
    if (nocc != 1) return say("[NOCC=%i so not SpecialCase.]", nocc);
    const std::int32_t neqall = t1.eqnind(eq);
    if (neqall < 1) return say("[NEQALL=%i so not SpecialCase.]", neqall);
    const std::int32_t nvarg = t1.vcnind(vcno);
    if (neqall > kMaxLoopIndices || nvarg > kMaxLoopIndices)
        return say("[One of NEQALL and NVARG more than %i, so not %t.]", kMaxLoopIndices);
    bool anyAll = false;
    for (std::int32_t j = 1; j <= nvarg; ++j) {
        const std::int64_t k = static_cast<std::int64_t>(argStart) + j - 1;
        // The bounds come first so that the tables are read only within range. An argument over
        // another set than the one declared for the variable rules the case out, because its
        // position in that set need not be its position in the declared set, by which the
        // variable's components are numbered.
        if (argStart < 1 || k > t1.vcoccinfo.size() ||
            t1.vcoccsinfo(k) != t1.vcstn(t1.vcstnp(vcno) + j - 1) || t1.vcoccinfo(k) < 1)
            return say("[Set AllArgsOk false due to arg number %i, so not %t.]", j);
        anyAll = anyAll || t1.vcoccinfo(k) <= neqall;
    }
    if (!anyAll) {
        services::zvto("[No EQALLs found in variable so not SpecialCase.] ", err);
        return !kTrace.failed(err) && false;
    }
    return true;
}

}  // namespace

void pqsim3sm(ReuseWalk& w, std::span<const std::pair<std::int32_t, std::int32_t>> newEntries, std::int32_t& nz,
              std::int32_t maxpos, bool& storedSubmatEntriesOk, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3SM"};
    // Traces each new entry back to its equation block and variable and adds the rest of that
    // submatrix as zeros, so that entries which become nonzero there later already have a place.
    // It expects the sorted union of pqsim3cl with COLPTR to match; additions go behind nz, and
    // the whole is sorted again at the end.
    storedSubmatEntriesOk = true;
    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    Pqmnz& z = pqmnz();
    Tables t;
    const std::int32_t n = w.n;
    // The distinct pairs (equation block, condensed variable) the new
    // entries come from, in the order met.
    struct Pair {
        std::int32_t eq, firstRow, cv, firstCol;
    };
    std::vector<Pair> pairs;
    for (const auto& [row, col] : newEntries) {
        // A transposed matrix has the equations as its columns, so row and column change roles
        // before the lookups, and change back when place computes where an entry goes.
        const std::int32_t eqRow = w.transposed ? col : row, varCol = w.transposed ? row : col;
        Pair p{};
        p.eq = equationBlockOf(eqRow, p.firstRow);
        if (p.eq == 0) return kTrace.internal("E-NewEntryEQNO problem", err);
        p.cv = condensedVariableOf(varCol, p.firstCol);
        // Several new entries can lie in one submatrix. One pair stands for them, as a second
        // would repeat the messages and find nothing left to add.
        if (std::any_of(pairs.begin(), pairs.end(), [&](const Pair& q) { return q.eq == p.eq && q.cv == p.cv; }))
            continue;
        if (pairs.size() == kMaxNewSubmat) return kTrace.internal("E-MaxNewSubmat is too small", err);
        pairs.push_back(p);
    }
    // The entries the structure holds, kept and added, so that no entry
    // goes in twice.
    std::unordered_set<std::int64_t> present;
    // Rows run from 1 to n, so a factor of n + 1 keeps the keys distinct: with n = 100, row 5 of
    // column 2 has key 207. The key is 64-bit because the product can pass the 32-bit range when n
    // is large.
    const auto key = [n](std::int32_t r, std::int32_t c) { return static_cast<std::int64_t>(c) * (n + 1) + r; };
    for (std::int32_t c = 1; c <= n; ++c)
        for (std::int32_t p = t.COLPTR(c); p < t.COLPTR(c + 1); ++p) present.insert(key(z.eqrow(p), c));
    std::int32_t total = 0;
    // Adds entry (r, c) of the left-hand side with the value 0 when the
    // structure lacks it; false once there is no more room.
    const auto addEntry = [&](std::int32_t r, std::int32_t c, const char* path, bool& isNew) -> bool {
        // A true result with isNew false means that the entry exists already or lies outside the
        // matrix, and the caller just goes on. Lack of room is the one case that returns false.
        isNew = false;
        if (r < 1 || r > n || c < 1 || c > n || present.count(key(r, c)) != 0) return true;
        const std::int32_t pos = nz + total + 1;
        if (pos > maxpos) {
            storedSubmatEntriesOk = false;
            services::zvtog("t", 0, std::string(path) + ". %t. ThisEqCoefPos=%i, MaxEqCoefPosUse=%i.", R"(\x)", R"(\x)",
                            "Setting StoredSubmatEntriesOk false", " ", " ", pos, maxpos, 0.0f, 0.0f, err);
            return false;
        }
        z.eqcoef(pos) = 0.0f;
        z.eqrow(pos) = r;
        z.eqcol(pos) = c;
        // Recorded at once, because a later combination of indices can reach the same place, and a
        // second copy would be a duplicate entry in the matrix.
        present.insert(key(r, c));
        ++total;
        isNew = true;
        return true;
    };
    for (const Pair& p : pairs) {
        const std::string_view cvName = p.cv == 0 ? std::string_view() : services::trimmedView(t1.cvcnam(p.cv));
        std::int32_t vcno = 0;
        for (std::int32_t v = 1; v <= t1.numvc && p.cv != 0 && vcno == 0; ++v)
            if (services::trimmedView(t1.vcnam(v)) == cvName) vcno = v;
        if (vcno == 0) return kTrace.internal("E-NewEntryVCNO problem", err);
        // The submatrix in the left-hand side: equation rows by variable
        // columns, or the other way round when transposed.
        const std::int32_t eqRows = t1.neq(p.eq), varCols = t1.endcmp(p.cv);
        services::zvto2i("[New submatrix is of size %i by %i.]", R"(\x)", w.transposed ? varCols : eqRows,
                         w.transposed ? eqRows : varCols, err);
        if (kTrace.failed(err)) return;
        services::zvtog("t", 0, R"(\n [Eq: %t. Var: %t.])", R"(\x)", R"(\x)", services::trimmedView(t1.eqnam(p.eq)),
                        cvName, " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        std::int32_t nocc = 0, argStart = 0;
        if (!findOccurrence(p.eq, vcno, nocc, argStart)) return kTrace.internal("E-Did not find submatrix", err);
        // Once the room has run out, the remaining submatrices are still looked up and reported,
        // but nothing more is added. What was added before stays.
        if (!storedSubmatEntriesOk) continue;
        const bool special = specialCase(p.eq, vcno, nocc, argStart, err);
        if (kTrace.failed(err)) return;
        // An entry (equation row, variable column) of the submatrix, within
        // it, to its place in the left-hand side.
        const auto place = [&](std::int32_t eqRow, std::int32_t varCol, std::int32_t& r, std::int32_t& c) {
            r = w.transposed ? p.firstCol + varCol : p.firstRow + eqRow;
            c = w.transposed ? p.firstRow + eqRow : p.firstCol + varCol;
        };
        if (special) {
            // The ALL indices run over their sets, the variable's other
            // index numbers over the sets of their arguments.  The row is
            // the ALL tuple's component and the column the argument tuple's,
            // both with the first index fastest, as the equations and the
            // variables number their components.
            const std::int32_t neqall = t1.eqnind(p.eq), nvarg = t1.vcnind(vcno);
            // loopSize lists the ALL indices first, then one loop for each distinct other index
            // number. With two ALL indices and arguments numbered 1, 5 and 5, argLoop becomes 0,
            // 2, 2: both arguments numbered 5 use the third loop and so move together.
            std::vector<std::int32_t> loopSize;
            for (std::int32_t k = 1; k <= neqall; ++k) loopSize.push_back(t5.ssz(t1.eqstn(t1.eqstnp(p.eq) + k - 1)));
            std::vector<std::int32_t> argLoop(static_cast<std::size_t>(nvarg)), argSize(argLoop.size());
            std::vector<std::int32_t> innerNumbers;
            for (std::int32_t j = 1; j <= nvarg; ++j) {
                const std::int64_t k = static_cast<std::int64_t>(argStart) + j - 1;
                const std::int32_t number = t1.vcoccinfo(k);
                argSize[static_cast<std::size_t>(j - 1)] = t5.ssz(t1.vcoccsinfo(k));
                if (number <= neqall) {
                    argLoop[static_cast<std::size_t>(j - 1)] = number - 1;
                    continue;
                }
                auto it = std::find(innerNumbers.begin(), innerNumbers.end(), number);
                if (it == innerNumbers.end()) {
                    innerNumbers.push_back(number);
                    loopSize.push_back(argSize[static_cast<std::size_t>(j - 1)]);
                    it = innerNumbers.end() - 1;
                }
                argLoop[static_cast<std::size_t>(j - 1)] = neqall + static_cast<std::int32_t>(it - innerNumbers.begin());
            }
            // An empty set leaves no combination to visit, but the loop below would handle its
            // starting tuple of 1s before it compares an index with a size.
            if (std::any_of(loopSize.begin(), loopSize.end(), [](std::int32_t s) { return s < 1; })) continue;
            const std::vector<std::int32_t> column = endogenousPositions(p.cv);
            std::vector<std::int32_t> index(loopSize.size(), 1), argPos(argLoop.size());
            bool more = true;
            while (more && storedSubmatEntriesOk) {
                const std::int32_t eqRow = closure::zvparg('f', kMaxLoopIndices, neqall, loopSize, index, err);
                for (std::size_t j = 0; j < argLoop.size(); ++j) argPos[j] = index[static_cast<std::size_t>(argLoop[j])];
                const std::int32_t component = closure::zvparg('f', kMaxLoopIndices, nvarg, argSize, argPos, err);
                if (kTrace.failed(err)) return;
                bool within = true;
                // An ALL loop takes its size from the equation's set and a shared loop from the
                // first argument with that number, so an argument over a smaller set can be driven
                // past its end; such a tuple is skipped. varCol is 0 for an exogenous component or
                // one out of range, which has no column in the matrix.
                for (std::size_t j = 0; j < argLoop.size(); ++j) within = within && argPos[j] <= argSize[j];
                const std::int32_t varCol =
                    component >= 1 && static_cast<std::size_t>(component) <= column.size() ? column[static_cast<std::size_t>(component - 1)] : 0;
                if (within && varCol > 0 && eqRow >= 1 && eqRow <= eqRows) {
                    std::int32_t r = 0, c = 0;
                    place(eqRow, varCol, r, c);
                    bool isNew = false;
                    if (!addEntry(r, c, "SpecialCase1", isNew)) break;
                    if (isNew) {
                        services::zvto2i(" [SpecialCase1. New submatrix entry zero in row=%i, col=%i.]", R"(\x)", r, c,
                                         err);
                        if (kTrace.failed(err)) return;
                    }
                }
                // The next combination, the first index fastest.
                more = false;
                // Works like an odometer: sizes 2 and 3 give (1,1), (2,1), (1,2) and so on, six
                // tuples in all. more stays false once each index has wrapped round to 1, and that
                // ends the loop.
                for (std::size_t l = 0; l < index.size(); ++l) {
                    if (++index[l] <= loopSize[l]) {
                        more = true;
                        break;
                    }
                    index[l] = 1;
                }
            }
            if (kTrace.failed(err)) return;
            continue;
        }
        // Without the special case the occurrence's arguments do not tell which entries can arise,
        // so each place of the submatrix is tried. When the room runs out, the break leaves the
        // current column and the outer loop then ends on storedSubmatEntriesOk.
        std::int32_t fromThis = 0;
        for (std::int32_t varCol = 1; varCol <= varCols && storedSubmatEntriesOk; ++varCol) {
            for (std::int32_t eqRow = 1; eqRow <= eqRows; ++eqRow) {
                std::int32_t r = 0, c = 0;
                place(eqRow, varCol, r, c);
                bool isNew = false;
                if (!addEntry(r, c, "DoFullSubmatrix", isNew)) break;
                if (isNew) ++fromThis;
            }
        }
        if (kTrace.failed(err)) return;
        if (debug(kDebugKeepAddingReport) && storedSubmatEntriesOk) {
            services::zvto1(" [Added an extra %i entries from this submatrix.]", " ", fromThis, err);
            if (kTrace.failed(err)) return;
        }
    }
    services::zvto1("NumberNewEntries2=%i", " ", total, err);
    if (kTrace.failed(err)) return;
    // The additions lie behind the sorted part, in the order they were met, so COLPTR does not
    // cover them until this sort has run.
    nz += total;
    sortByColumn(t, n, nz, z);
}

// After a modification of the pivot information: debug switch 93 prints
// the modified arrays; debug switch 94 checks that EQCOL(1..newne), the JCN
// map, is a permutation.
namespace {

void checkJcnMap(std::int32_t newne, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3M"};
    Pqmnz& z = pqmnz();
    if (debug(kDebugPrintModified)) {
        const auto count = static_cast<std::size_t>(std::max(newne, 0));
        services::zvto1("lhsnzPivot=%i. New EQCOEF values are:", " ", newne, err);
        if (!err.isError()) services::zvtoar("t", 0, newne, {z.eqcoef.data(), count}, 1, newne, 1, err);
        if (!err.isError()) services::zvto1("lhsnzPivot=%i. New EQROW values are:", " ", newne, err);
        if (!err.isError()) services::zvtoai("t", 0, newne, {z.eqrow.data(), count}, 1, newne, 1, err);
        if (!err.isError()) services::zvto1("lhsnzPivot=%i. New EQCOL values are:", " ", newne, err);
        if (!err.isError()) services::zvtoai("t", 0, newne, {z.eqcol.data(), count}, 1, newne, 1, err);
        if (kTrace.failed(err)) return;
    }
    if (!debug(kDebugCheckJcnMap) || 2LL * newne > z.mmnz2) return;
    if (!kTrace.print("Checking new EQCOL values are a permutation", err)) return;
    // firstAt[k]: the first I whose EQCOL(I) is k.
    std::vector<std::int32_t> firstAt(static_cast<std::size_t>(newne) + 1, 0);
    bool perm = true;
    for (std::int32_t i = 1; i <= newne; ++i) {
        const std::int32_t k = z.eqcol(i);
        // The range is tested first because k is used as an index into firstAt. Duplicates and
        // gaps are printed as they turn up and fail only at the end, so one run can show several.
        // EQCOL values 1, 3, 3 report that entries 3 and 2 both map onto 3, and that nothing maps
        // onto 2.
        if (k < 1 || k > newne) {
            services::zvto1("I=%i. EQCOL(I) is out of range", " ", i, err);
            if (kTrace.failed(err)) return;
            return kTrace.internal("E-EQCOL permutation problem 1", err);
        }
        std::int32_t& first = firstAt[static_cast<std::size_t>(k)];
        if (first == 0) {
            first = i;
            continue;
        }
        perm = false;
        services::zvto2i("K=%i, I=%i", R"(\x)", k, i, err);
        if (!err.isError()) services::zvto1("CheckEqcolPerm(K)=%i", " ", first, err);
        if (!err.isError()) services::zvto2i("2 EQCOL values (I above and %i) map onto %i", R"(\x)", first, k, err);
        if (kTrace.failed(err)) return;
    }
    for (std::int32_t k = 1; k <= newne; ++k) {
        if (firstAt[static_cast<std::size_t>(k)] != 0) continue;
        perm = false;
        services::zvto1("Nothing maps onto %i", " ", k, err);
        if (kTrace.failed(err)) return;
    }
    if (!perm) return kTrace.internal("E-EQCOL is not a permutation", err);
}

}  // namespace

// ---- pqsim3mi ------------------------------------------------------------

void pqsim3mi(ReuseWalk& w, std::span<const float> vals, std::span<const std::int32_t> rows,
              std::span<const std::int32_t> cols, std::span<const std::int32_t> pcols, bool checkOnly, ErrMsg& err)
{
    // Inserts the new entries one by one, shifting what lies behind each, where pqsim3m works out
    // the final places in bulk. Two orders are kept in step: LH order goes by matrix column, with
    // values in EQCOEF and rows from EQCOL(newne + 1); MA48 order goes by permuted column, with
    // permuted rows in EQROW. EQCOL(1..lp) maps the first to the second. EQCOL must have 2 * newne
    // places, and EQROW room for the added rows.
    constexpr RoutineTrace kTrace{"PQSIM3MI"};
    Pqmnz& z = pqmnz();
    Tables t;
    const std::int32_t n = w.n;
    // Bases into KEEP: iptrd + j and iptro + j hold the starts of the diagonal-block part and the
    // off-diagonal part of permuted column j, and mblock + 3 * b is negative while block b is
    // triangular.
    const std::int32_t iptrd = 4 * n, iptro = 5 * n + 1, mblock = 6 * n + 1;
    const std::int32_t newne = w.lhsnzPivot + w.nnew;
    std::int32_t lp = w.lhsnzPivot;
    services::zvto1("PQSIM3MI. LhsnzPivot=%i", " ", lp, err);
    if (kTrace.failed(err)) return;
    for (std::size_t k = 0; k < vals.size(); ++k) {
        const std::int32_t r = rows[k], c = cols[k], j = pcols[k];
        const std::int32_t i = t.KEEP(r);
        const bool above = t.IWW(w.v + n + i) < j;
        if (above && j <= i) return kTrace.internal("E-Expect entry above diag blocks", err);
        if (!above) {
            const std::int32_t b = t.IWW(w.v + 2 * n + i);
            // j < i is a place under the diagonal. A triangular block stores nothing there, so a
            // single such entry ends that form and the mark has to go.
            if (j < i && t.KEEP(mblock + 3 * b) < 0) {
                services::zvto1("Block number %i no longer triangular [1]", " ", b, err);
                if (kTrace.failed(err)) return;
                if (!checkOnly) t.KEEP(mblock + 3 * b) = 0;
            }
            if (i == j && debug(kDebugRefuseDiagonalEntry)) {
                services::zvto2i("KNewEntry=%i, NewPermutedRow=%i", R"(\x)", static_cast<std::int32_t>(k) + 1, i, err);
                return kTrace.internal("E-new entry on diagonal in permuted matrix [1]", err);
            }
        }
        if (checkOnly) continue;
        // The left-hand side in LH order: at the end of its column.
        const std::int32_t pos = t.COLPTR(c + 1);
        // EQCOEF and both halves of EQCOL open a gap at pos together, or values, rows and map
        // would no longer belong to the same entry. p runs downwards so that each value is moved
        // on before its place is taken. The upper half is based on the final count newne, so its
        // base stays fixed while lp grows.
        for (std::int32_t p = lp; p >= pos; --p) {
            z.eqcoef(p + 1) = z.eqcoef(p);
            z.eqcol(newne + p + 1) = z.eqcol(newne + p);
            z.eqcol(p + 1) = z.eqcol(p);
        }
        z.eqcoef(pos) = vals[k];
        z.eqcol(newne + pos) = r;
        for (std::int32_t q = c + 1; q <= n + 1; ++q) ++t.COLPTR(q);
        // The pivot information in MA48 order: at the end of its column's
        // off-diagonal part or diagonal-block part.
        const std::int32_t end = t.KEEP(iptro + n + 1);   // one past the stored entries
        const std::int32_t q = above ? t.KEEP(iptro + j + 1) : t.KEEP(iptrd + j + 1);
        for (std::int32_t p = end - 1; p >= q; --p) z.eqrow(p + 1) = z.eqrow(p);
        z.eqrow(q) = i;
        if (above) {
            for (std::int32_t m = j + 1; m <= n + 1; ++m) ++t.KEEP(iptro + m);
        } else {
            // The off-diagonal section lies behind the whole diagonal section, so an entry inside
            // a block moves each off-diagonal start, whereas an entry above the blocks moves only
            // the off-diagonal starts after column j.
            for (std::int32_t m = j + 1; m <= n + 1; ++m) ++t.KEEP(iptrd + m);
            for (std::int32_t m = 1; m <= n + 1; ++m) ++t.KEEP(iptro + m);
        }
        // Map values at or behind q follow their rows up by one place; pos is passed over because
        // it receives q itself. A map of 1, 2, 3 with q = 2 becomes 1, 3, 4, and the new entry
        // gets 2.
        for (std::int32_t p = 1; p <= lp + 1; ++p)
            if (p != pos && z.eqcol(p) >= q) ++z.eqcol(p);
        z.eqcol(pos) = q;
        ++lp;
    }
}

// ---- pqsim3m -------------------------------------------------------------

void pqsim3m(ReuseWalk& w, std::string_view pivath, int unit, bool cpurep, std::int32_t& newne, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3M"};
    const float started = services::zvcpu();
    // Merges the new entries in bulk: prefix counts give the shift of each kept entry, and the new
    // ones fill the gaps this leaves at the ends of their columns. On return EQCOEF is in LH
    // order, EQCOL(1..newne) maps it to MA48 order, EQCOL from newne + 1 holds the rows in LH
    // order, and EQROW the permuted rows in MA48 order. COLPTR and KEEP describe the enlarged
    // matrix.
    Pqmnz& z = pqmnz();
    const std::int32_t n = w.n;
    const std::int32_t lp = w.lhsnzPivot;
    const std::int32_t nnew = w.nnew;
    newne = lp + nnew;
    Tables t0;
    std::vector<float> vals(static_cast<std::size_t>(nnew));
    std::vector<std::int32_t> rows(static_cast<std::size_t>(nnew)), cols(vals.size()), pcols(vals.size());
    const std::int32_t from = w.offset + w.nznow;
    // The new entries are copied out first, because EQCOL may be reallocated and the arrays they
    // lie in are refilled below. Their permuted columns come from the inverse permutation pqsim3pr
    // left in IWW.
    for (std::int32_t k = 0; k < nnew; ++k) {
        vals[static_cast<std::size_t>(k)] = z.eqcoef(from + k + 1);
        rows[static_cast<std::size_t>(k)] = z.eqrow(from + k + 1);
        cols[static_cast<std::size_t>(k)] = z.eqcol(from + k + 1);
        pcols[static_cast<std::size_t>(k)] = t0.IWW(n + 1 + cols[static_cast<std::size_t>(k)]);
    }
    // EQCOL takes two words for each entry here, the map and the row. The doubled count is formed
    // in 64 bits and must still fit the 32-bit size. mmnz2 and minmmnz have to follow the new
    // length, since the capacity tests read them.
    const std::int64_t need = 2LL * newne;
    if (need > z.mmnz2) {
        if (need > 2147483647LL || !z.eqcol.resize(static_cast<std::int32_t>(need))) return kTrace.noMemory(err);
        z.mmnz2 = static_cast<std::int32_t>(need);
        z.minmmnz = std::min(z.mmnz48, z.mmnz2);
        services::zvto1(" [Reallocated EQCOL to have size %i.]", " ", z.mmnz2, err);
        if (kTrace.failed(err)) return;
    } else if (debug(kDebugPoisonEqcol)) {
        for (std::int32_t k = 1; k <= z.mmnz2; ++k) z.eqcol(k) = -120;
        if (!kTrace.print("[DEBG(48). Initialised all of EQCOL to -120.]", err)) return;
    }
    // Saves the rows in LH order in the upper half of EQCOL before pqsim5a brings the rows in MA48
    // order into EQROW.
    for (std::int32_t k = 1; k <= lp; ++k) z.eqcol(newne + k) = z.eqrow(k);
    Tables t;
    std::int32_t lkeep = 0, nb = 0, nrows = 0;
    pqsim5a(unit, n, lp, cpurep, pivath, false, t.keepSpan(), lkeep, nb, nrows, err);
    if (kTrace.failed(err)) return;
    // The block tables in IWW were built from the first read of the same pivots, so both reads
    // must agree on the number of blocks.
    if (nb != w.nb) return kTrace.internal("E-NumDiagBlocks2 problem", err);
    const std::int32_t iptrd = 4 * n, iptro = 5 * n + 1, mblock = 6 * n + 1, nblock = 6 * n;
    if (debug(kDebugOffDiagonalColumns)) {
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t first = z.eqrow(t.KEEP(iptrd + j));
            if (t.KEEP(iptrd + j) < t.KEEP(iptrd + j + 1) && first != j) {
                services::zvto2i(" ?? First entry of col %i is in permuted row %i", R"(\x)", j, first, err);
                if (kTrace.failed(err)) return;
            }
        }
    }
    // EQROW from stored + 1 to nrows holds rows of the factors rather than of the matrix. With no
    // new entry inside a block the factors still stand, so these rows are kept and move up by nnew
    // to let the matrix rows grow in front of them: with 3 new entries and nrows = 200, EQROW
    // needs 203 places. Otherwise the growing matrix rows may overwrite them.
    const std::int32_t stored = t.KEEP(iptro + n + 1) - 1;
    const bool doThis = w.nin == 0;
    if (debug(kDebugKeepFactorRows) || doThis) {
        const std::int64_t top = static_cast<std::int64_t>(nnew) + nrows;
        if (top > z.mmnz) {
            services::zvto1("[Increasing size of EQROW to at least %i.]", " ", static_cast<std::int32_t>(top), err);
            if (kTrace.failed(err)) return;
            std::int32_t compress = 0;
            pqsvramnz("PQSIM3M", "fr", false, static_cast<std::int32_t>(top), compress, err);
            if (kTrace.failed(err)) return;
        }
        for (std::int32_t k = nrows; k > stored; --k) z.eqrow(k + nnew) = z.eqrow(k);
    }
    // With just the checking switch on, the call tests the entries and changes no array, so the
    // bulk merge below still starts from the kept data. With kDebugOneAtATime the insertion does
    // the whole job and the merge must be skipped.
    if (debug(kDebugOneAtATime) || debug(kDebugCheckOneAtATime)) {
        pqsim3mi(w, vals, rows, cols, pcols, !debug(kDebugOneAtATime), err);
        if (kTrace.failed(err)) return;
    }
    if (debug(kDebugOneAtATime)) {
        w.lhsnzPivot = newne;
        checkJcnMap(newne, err);
        return;
    }
    // Prefix counts by permuted column (in, above) and by unpermuted column.
    std::vector<std::int32_t> preIn(static_cast<std::size_t>(n) + 2, 0), preAbove(preIn.size(), 0);
    // preIn[j] counts the new entries inside blocks in the permuted columns before j: counts of 1,
    // 0, 2 give 0, 1, 1, 3. preAbove does the same for entries above the blocks. The value at n +
    // 1 is the total, by which the end pointers move.
    for (std::int32_t j = 1; j <= n; ++j) {
        preIn[static_cast<std::size_t>(j + 1)] = preIn[static_cast<std::size_t>(j)] + w.incount[static_cast<std::size_t>(j - 1)];
        preAbove[static_cast<std::size_t>(j + 1)] =
            preAbove[static_cast<std::size_t>(j)] + w.abovecount[static_cast<std::size_t>(j - 1)];
    }
    // The same shifts, looked up by the matrix's own column, because the next move runs in LH
    // order. Off-diagonal entries move by a further nin, as the enlarged diagonal section lies in
    // front of them.
    std::vector<std::int32_t> diagShift(static_cast<std::size_t>(n) + 1), offShift(diagShift.size());
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t c = t.KEEP(n + j);
        diagShift[static_cast<std::size_t>(c)] = preIn[static_cast<std::size_t>(j)];
        offShift[static_cast<std::size_t>(c)] = w.nin + preAbove[static_cast<std::size_t>(j)];
    }
    std::vector<std::int32_t> lhShift(static_cast<std::size_t>(n) + 2, 0);
    for (std::int32_t c = 1; c <= n; ++c)
        lhShift[static_cast<std::size_t>(c + 1)] = lhShift[static_cast<std::size_t>(c)] + w.colcount[static_cast<std::size_t>(c - 1)];
    // Taken from KEEP before it is updated: an old map value below offStart lies in the diagonal
    // section, a larger or equal one in the off-diagonal section.
    const std::int32_t offStart = t.KEEP(iptrd + n + 1);
    // Runs from the last entry back, so that nothing is overwritten before it has moved. With 2
    // new entries in earlier columns, entry 7 goes to place 9; if its map value is 4, in the
    // diagonal section, and diagShift is 1, the value becomes 5.
    for (std::int32_t c = n; c >= 1; --c) {
        const std::int32_t shift = lhShift[static_cast<std::size_t>(c)];
        for (std::int32_t p = t.COLPTR(c + 1) - 1; p >= t.COLPTR(c); --p) {
            z.eqcoef(p + shift) = z.eqcoef(p);
            z.eqcol(newne + p + shift) = z.eqcol(newne + p);
            const std::int32_t q = z.eqcol(p);
            z.eqcol(p + shift) = q + (q < offStart ? diagShift[static_cast<std::size_t>(c)] : offShift[static_cast<std::size_t>(c)]);
        }
    }
    // COLPTR may change only now, because the loop above walked the old starts. Afterwards column
    // c has colcount free places at its end, and whereCol points at the first of them.
    for (std::int32_t c = 1; c <= n; ++c) t.COLPTR(c) += lhShift[static_cast<std::size_t>(c)];
    t.COLPTR(n + 1) += nnew;
    std::vector<std::int32_t> whereCol(static_cast<std::size_t>(n) + 1), whereDiag(whereCol.size()),
        whereOff(whereCol.size());
    for (std::int32_t c = 1; c <= n; ++c)
        whereCol[static_cast<std::size_t>(c)] = t.COLPTR(c + 1) - w.colcount[static_cast<std::size_t>(c - 1)];
    // The first free places in MA48 order: the old end of each part of column j, read from KEEP
    // before its update, plus the shift of that part.
    for (std::int32_t j = 1; j <= n; ++j) {
        whereDiag[static_cast<std::size_t>(j)] = t.KEEP(iptrd + j + 1) + preIn[static_cast<std::size_t>(j)];
        whereOff[static_cast<std::size_t>(j)] = t.KEEP(iptro + j + 1) + w.nin + preAbove[static_cast<std::size_t>(j)];
    }
    // This loop and the later one that fills EQROW must visit the new entries in the same order
    // and start from equal free places; only then does the map value stored here point at the row
    // written there. pqsim3cl comes here only with nbelow at 0, so "below" counts as an error.
    for (std::int32_t k = 0; k < nnew; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        const std::int32_t c = cols[ku], j = pcols[ku];
        const std::int32_t slot = whereCol[static_cast<std::size_t>(c)]++;
        z.eqcoef(slot) = vals[ku];
        z.eqcol(newne + slot) = rows[ku];
        std::int32_t blkno = 0, blksz = 0;
        const std::string_view pos = pqsim3pm2(t.KEEP(rows[ku]), j, n, w.v, blkno, blksz);
        if (pos == "in") z.eqcol(slot) = whereDiag[static_cast<std::size_t>(j)]++;
        else if (pos == "above") z.eqcol(slot) = whereOff[static_cast<std::size_t>(j)]++;
        else return kTrace.unexpected("PosString (2): ", pos, err);
    }
    for (std::int32_t c = 1; c <= n; ++c) {
        // Each column must end up exactly full. A shortfall or an overrun means that the counts
        // made by pqsim3pm1 do not match the entries that were stored.
        if (whereCol[static_cast<std::size_t>(c)] != t.COLPTR(c + 1)) {
            services::zvto2i("J=%i, WhereNewInCol(J)=%i", R"(\x)", c, whereCol[static_cast<std::size_t>(c)], err);
            services::zvto1("COLPTR(J+1)=%i", " ", t.COLPTR(c + 1), err);
            return kTrace.internal("E-WhereNewInCol problem", err);
        }
    }
    // The MA48-order rows: off-diagonal parts first, then the diagonal parts,
    // each from the last column down.
    for (std::int32_t j = n; j >= 1; --j) {
        // The off-diagonal section has to go first, because the diagonal section grows into the
        // places where it began.
        const std::int32_t shift = w.nin + preAbove[static_cast<std::size_t>(j)];
        for (std::int32_t p = t.KEEP(iptro + j + 1) - 1; p >= t.KEEP(iptro + j); --p) z.eqrow(p + shift) = z.eqrow(p);
    }
    for (std::int32_t j = n; j >= 1; --j) {
        const std::int32_t shift = preIn[static_cast<std::size_t>(j)];
        for (std::int32_t p = t.KEEP(iptrd + j + 1) - 1; p >= t.KEEP(iptrd + j); --p) z.eqrow(p + shift) = z.eqrow(p);
    }
    // The starts move after the rows, since both loops above still read the old ones.
    for (std::int32_t j = 1; j <= n + 1; ++j) {
        t.KEEP(iptrd + j) += preIn[static_cast<std::size_t>(j)];
        t.KEEP(iptro + j) += w.nin + preAbove[static_cast<std::size_t>(j)];
    }
    // Counts back from the new ends. The old end plus preIn[j + 1] less incount is the old end
    // plus preIn[j], so these are the places from which the map values were handed out above.
    for (std::int32_t j = 1; j <= n; ++j) {
        whereDiag[static_cast<std::size_t>(j)] = t.KEEP(iptrd + j + 1) - w.incount[static_cast<std::size_t>(j - 1)];
        whereOff[static_cast<std::size_t>(j)] = t.KEEP(iptro + j + 1) - w.abovecount[static_cast<std::size_t>(j - 1)];
    }
    // Holds an error back until the modification is finished and its map has been checked; it
    // replaces err at the very end.
    ErrMsg pending;
    for (std::int32_t k = 0; k < nnew; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        const std::int32_t i = t.KEEP(rows[ku]), j = pcols[ku];
        std::int32_t blkno = 0, blksz = 0;
        const std::string_view pos = pqsim3pm2(i, j, n, w.v, blkno, blksz);
        if (pos == "in") {
            const std::int32_t b = t.IWW(w.v + 2 * n + i);
            // pqsim3 turns such an entry down unless kDebugBelowTriangular lets it through. The
            // mark then takes the block's size, and as that is positive the block no longer counts
            // as triangular.
            if (j < i && t.KEEP(mblock + 3 * b) < 0) {
                services::zvto1("Block number %i no longer triangular [2]", " ", b, err);
                if (kTrace.failed(err)) return;
                t.KEEP(mblock + 3 * b) = t.KEEP(nblock + 3 * b);
                services::zvto1(" [Setting number rows in packed storage to %i.]", " ", t.KEEP(nblock + 3 * b), err);
                if (kTrace.failed(err)) return;
                if (!debug(kDebugBelowTriangular)) pending.set("E-Should not get here unless DEBG 169 is set");
            }
            if (i == j && debug(kDebugRefuseDiagonalEntry)) {
                services::zvto2i("KNewEntry=%i, NewPermutedRow=%i", R"(\x)", k + 1, i, err);
                return kTrace.internal("E-new entry on diagonal in permuted matrix [2]", err);
            }
            z.eqrow(whereDiag[static_cast<std::size_t>(j)]++) = i;
        } else if (pos == "above") {
            z.eqrow(whereOff[static_cast<std::size_t>(j)]++) = i;
        } else {
            return kTrace.unexpected("PosString (3): ", pos, err);
        }
    }
    for (std::int32_t j = 1; j <= n; ++j) {
        if (whereDiag[static_cast<std::size_t>(j)] != t.KEEP(iptrd + j + 1))
            return kTrace.internal("E-WhereNewInDiagCol problem", err);
        if (whereOff[static_cast<std::size_t>(j)] != t.KEEP(iptro + j + 1))
            return kTrace.internal("E-WhereNewInOffDiagCol problem", err);
    }
    w.lhsnzPivot = newne;
    checkJcnMap(newne, err);
    if (err.isError()) return;
    if (debug(kDebugModifyTime)) {
        services::zvtog("t", 0, "CPU for ModifyPivotInfo reordering for MA48B is %r seconds.", R"(\x)", R"(\x)", " ",
                        " ", " ", 0, 0, services::zvcpu() - started, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    if (pending.isError()) {
        err = pending;
        kTrace.report(err);
    }
}

// ---- pqsim3 --------------------------------------------------------------

void pqsim3(Pqsim3Args& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM3"};
    const float started = services::zvcpu();
    Pqmnz& z = pqmnz();
    const std::int32_t n = a.n;
    const std::string_view modifySetting = services::trimmedView(a.modify);
    bool modify = modifySetting != "no";
    const bool aboveOnly = modifySetting == "above" || blocks::pqmemwf().nzshm != 0 || blocks::pq48or().useOriginal != 0;
    if (debug(kDebugReuseStrategy) && modify) {
        services::zvto1(R"( [Release 10 reuse of pivots idea - call MA48B if all\n  "new" entries are %t)",
                        aboveOnly ? R"(above (but not IN) diagonal of \n   permuted matrix - now in force.])"
                                  : R"(in or above diagonal of \n   permuted matrix - now in force.])",
                        0, err);
        if (kTrace.failed(err)) return;
    }
    // The order decides: the report switch turns both options on, and kDebugNoKeepAdding, tested
    // after it, still turns the adding off.
    bool keepAdd = a.keepAdding;
    if (debug(kDebugKeepAddingReport)) keepAdd = modify = true;
    if (debug(kDebugNoKeepAdding)) keepAdd = false;
    if (debug(kDebugWholeSubmatrices) && debug(kDebugReuseStrategy) && keepAdd) {
        services::zvto1(R"( [Release 10 reuse of pivots idea - add whole\n%t)",
                        R"(    submatrix when get "new" entry - now in force.])", 0, err);
        if (kTrace.failed(err)) return;
    }
    // The answers start at a full factorisation, so a path that skips or gives up the comparison
    // needs no further step. fresh false with modifyPivotInfo false means that the old pivots fit
    // as they are; with modifyPivotInfo true they fit after the changes pqsim3m made.
    a.modifyPivotInfo = false;
    a.noPartialReuse = false;
    a.fresh = true;
    a.debugMark = false;
    const std::int32_t startNz = a.lhsnz;

    bool compare = a.reusePivots && a.firstAttempt && !a.reuseFailed && !(a.usedlu && a.pass == 2 && a.subint == 1);
    bool unionOnly = false;
    // In pass 1 the comparison normally serves just to enlarge the pattern: unionOnly forces a
    // fresh factorisation afterwards, so a modification would be wasted and is switched off.
    // Without keepAdd there is nothing to enlarge, and the comparison is dropped.
    if (compare && a.pass == 1) {
        if (!keepAdd || a.subtry == 1 || blocks::cplog1().keepIntermediate != 0 || blocks::cplog1().word1 != 0) {
            compare = false;
        } else if (!debug(kDebugCompareEntries)) {
            unionOnly = true;
            if (!debug(kDebugKeepAddingReport)) modify = false;
        }
    }
    // With more current entries than kept places, at least one entry must be new. If new entries
    // can be neither added nor used, the answer is known without a walk.
    if (compare && a.lhsnz > a.lhsnzpivot && !keepAdd && !modify) {
        if (!kTrace.print("(Unable to reuse pivots - more LHS entries this time)", err)) return;
        compare = false;
    }
    if (compare && (a.pivath == pwk::kNone || a.lhsnzpivot <= 0)) compare = false;

    bool compared = false;
    if (compare) {
        const auto nn = static_cast<std::size_t>(n);
        // n counters are enough for the blocks as well, since each block has at least one column.
        // They are sized before pqsim3pr has read how many blocks there are.
        std::vector<std::int32_t> colcount(nn, 0), incount(nn, 0), abovecount(nn, 0), blockcount(nn, 0);
        ReuseWalk w;
        w.n = n;
        w.offset = a.lhsnzpivot;
        w.nznow = a.lhsnz;
        w.lhsnzPivot = a.lhsnzpivot;
        w.modifyOption = modify;
        w.modifyPossible = modify;
        w.collecting = modify || keepAdd;
        w.aboveOnly = aboveOnly;
        w.keepAddingOption = a.keepAdding || debug(kDebugKeepAddingReport);
        w.keepAdding = keepAdd;
        w.wholeSubmatrices = debug(kDebugWholeSubmatrices) && keepAdd;
        w.transposed = a.transpose;
        w.colcount = colcount;
        w.incount = incount;
        w.abovecount = abovecount;
        w.blockcount = blockcount;
        std::string result;
        pqsim3pr(w, modify, keepAdd, a.unit, a.lhsath, a.pivath, result, err);
        if (kTrace.failed(err)) return;
        if (result != kReuseGiveUp && result != kReuseGoOn)
            return kTrace.unexpected("PQSIM3PR gotoString: ", result, err);
        if (result != kReuseGiveUp) {
            compared = true;
            a.debugMark = debug(kDebugMarkComparison);
            Tables t;
            // Row marker per kept column: mark[row] holds the kept position
            // of that row in the column being visited (the first, as a search
            // from the column's start would find), stamp[row] the column.
            std::vector<std::int32_t> mark(nn + 1, 0), stamp(nn + 1, 0);
            // With pivot information at hand the columns are visited in permuted order, and the
            // new entries are stored in that order too. c is the matrix's own column in both
            // cases, so the stamps work the same way; they need no clearing between columns
            // because each column stamps its own number.
            const bool pivotOrder = (modify || debug(kDebugComparePivotOrder)) && w.pivRead;
            bool abandoned = false;
            const std::int32_t limit = std::min(z.mmnz48, z.mmnz2);
            for (std::int32_t jj = 1; jj <= n && !abandoned; ++jj) {
                const std::int32_t c = pivotOrder ? t.KEEP(n + jj) : jj;
                for (std::int32_t p = t.COLPTR(c); p < t.COLPTR(c + 1); ++p) {
                    const std::int32_t r = z.eqrow(p);
                    if (r >= 1 && r <= n && stamp[static_cast<std::size_t>(r)] != c) {
                        stamp[static_cast<std::size_t>(r)] = c;
                        mark[static_cast<std::size_t>(r)] = p;
                    }
                }
                // IWW has the starts of the current matrix as they were before pqsim3pr moved it,
                // so offset is added to reach the entries.
                for (std::int32_t q = w.offset + t.IWW(c); q < w.offset + t.IWW(c + 1); ++q) {
                    // Stops before a value can go to another column when the saved starts and the
                    // moved EQCOL disagree.
                    if (z.eqcol(q) != c) {
                        services::zvto2i(" COL=%i, CurrentCol=%i", R"(\x)", z.eqcol(q), c, err);
                        return kTrace.internal("E-COL/CurrentCol problem", err);
                    }
                    const std::int32_t r = z.eqrow(q);
                    // The row is in the kept column, so its value goes to the kept place: if
                    // column c keeps rows 2, 5 and 9 from place 11 on, a current entry in row 5
                    // lands in place 12.
                    if (r >= 1 && r <= n && stamp[static_cast<std::size_t>(r)] == c) {
                        z.eqcoef(mark[static_cast<std::size_t>(r)]) = z.eqcoef(q);
                        continue;
                    }
                    // New entries cannot be used at all in this case, so the first one settles
                    // that the pivots do not fit and the rest need not be compared.
                    if (!w.collecting) {
                        abandoned = true;
                        break;
                    }
                    // An entry that rules out a modification does not end the walk: the remaining
                    // ones are still collected, as the union may need them.
                    if (w.pivRead) {
                        const std::string_view pos = pqsim3pm1(w, r, t.IWW(n + 1 + c), err);
                        if (kTrace.failed(err)) return;
                        const std::int32_t prow = t.KEEP(r), pcol = t.IWW(n + 1 + c);
                        if (pos == "below") {
                            w.modifyPossible = false;
                        } else if (pos == "in") {
                            if (aboveOnly) {
                                w.modifyPossible = false;
                            } else if (t.IWW(w.v + prow) < 0 && pcol < prow && !debug(kDebugBelowTriangular)) {
                                w.modifyPossible = false;
                                w.triangularLost = true;
                                a.noPartialReuse = true;
                                services::zvto1(R"(\n [Not reusing pivots since otherwise triangular diagonal%t)",
                                                " ", 0, err);
                                if (kTrace.failed(err)) return;
                                services::zvto1(R"(\n  block number %i would be no longer triangular.])", " ",
                                                t.IWW(w.v + 2 * n + prow), err);
                                if (kTrace.failed(err)) return;
                                manref::manreftt("zkd9.5.4", "[See section 5.4 of ZKD-9.]", err);
                                if (kTrace.failed(err)) return;
                            }
                        } else if (pos != "above") {
                            return kTrace.unexpected("PosString (1): ", pos, err);
                        }
                    }
                    // New entries queue up behind the current matrix, which stays whole in case
                    // pqsim3cl has to go back to it. After the first one that does not fit,
                    // storedNewEntriesOk stays false, and pqsim3cl then uses none of them, since
                    // an incomplete set would give another matrix.
                    const std::int32_t slot = w.offset + w.nznow + w.nnew + 1;
                    if (w.storedNewEntriesOk && slot <= limit) {
                        ++w.nnew;
                        z.eqcoef(slot) = z.eqcoef(q);
                        z.eqrow(slot) = r;
                        z.eqcol(slot) = c;
                        if (debug(kDebugKeepAddingReport)) {
                            services::zvto1("Increasing NumberNewEntries to %i", " ", w.nnew, err);
                            if (!err.isError())
                                services::zvtog("t", 0, "[Added single entry %r, row=%i, col=%i.]", R"(\x)", R"(\x)",
                                                " ", " ", " ", r, c, z.eqcoef(slot), 0.0f, err);
                            if (kTrace.failed(err)) return;
                        }
                    } else {
                        if (w.storedNewEntriesOk && debug(kDebugKeepAddingReport) &&
                            !kTrace.print("Setting StoredNewEntriesOk false", err))
                            return;
                        w.storedNewEntriesOk = false;
                    }
                }
            }
            w.isLastLhsEntry = !abandoned;
            // With nothing new, lhsnz becomes the kept count, which can be larger than the current
            // one: 90 entries on a kept pattern of 100 leave 10 stored zeros.
            if (w.nnew == 0 && w.storedNewEntriesOk && !abandoned) {
                // Every entry found: the new values lie on the kept pattern.
                a.lhsnz = a.lhsnzpivot;
                a.fresh = false;
            } else {
                std::int32_t nz = 0;
                pqsim3cl(w, nz, a.pivath, a.unit, a.cpuReport, result, err);
                if (kTrace.failed(err)) return;
                a.lhsnz = nz;
                if (result == kReuseModified) {
                    a.modifyPivotInfo = true;
                    a.fresh = false;
                    // All new entries above the blocks: the factors of the blocks stand
                    // (JOB 2); otherwise the partial reuse refactorises them.
                    if (w.allAbove) a.noPartialReuse = true;
                } else if (result != kReuseGiveUp) {
                    return kTrace.unexpected("PQSIM3CL gotoString: ", result, err);
                }
            }
            // Only the pattern was wanted, so the matrix is factorised afresh even when every
            // entry was found. In that case EQCOL has not yet been set for the kept pattern, so it
            // is rebuilt from COLPTR.
            if (unionOnly) {
                a.fresh = true;
                a.modifyPivotInfo = false;
                columnsFromStarts(t, n, z);
            }
        }
    }

    if (compared && a.lhsnz > startNz) {
        services::zvto2i(R"( (Increased number of entries on left hand side)",
                         a.modifyPivotInfo ? R"(\n    from %i to %i as part of modifying pivots for reuse.))"
                                           : R"(\n    from %i to %i to assist in reusing pivots.))",
                         startNz, a.lhsnz, err);
        if (kTrace.failed(err)) return;
    }
    // The arrays must keep at least two places for each entry, and the enlarged pattern may have
    // used up that margin. The product is formed in 64 bits for the test.
    if (compared && 2LL * a.lhsnz > z.mmnz48) {
        std::int32_t compress = 0;
        pqsvramnz("PQSIM3", "3", true, 2 * a.lhsnz, compress, err);
        if (kTrace.failed(err)) return;
    }
    // The pattern on file is what the next comparison reads back, so it is rewritten whenever the
    // factorisation is new or the pivots were modified. lhsnzpivot has to change with it, because
    // it becomes the offset of the next walk and the number of rows read.
    if (a.reusePivots && (a.fresh || a.modifyPivotInfo)) {
        Tables t;
        const bool first = a.pass == 1 && a.kmstsl == 1;
        a.lhsath = std::string(first ? pwk::kLh1 : pwk::kLh2);
        services::zvrew(a.unit, err);
        if (kTrace.failed(err)) return;
        // After the rewind, the first pattern gets its tag at the start of the file when
        // pqpf1()(1) is at most 1. In the other cases the file is positioned by the tag before the
        // body is written.
        if (first && blocks::pqpf1()(1) <= 1) {
            if (!pwk::writeTag(a.unit, pwk::kLh1, kTrace, err)) return;
        } else if (!pwk::rewindTo(a.unit, a.lhsath, kTrace, err)) {
            return;
        }
        const std::int32_t newne = a.lhsnz;
        // After a modification EQROW is in MA48 order, so the rows in LH order, which match
        // COLPTR, are taken from the upper half of EQCOL where pqsim3m left them.
        const std::span<const std::int32_t> rows =
            a.modifyPivotInfo ? std::span<const std::int32_t>(z.eqcol.data() + newne, static_cast<std::size_t>(newne))
                              : std::span<const std::int32_t>(z.eqrow.data(), static_cast<std::size_t>(newne));
        if (!pwk::writeLhBody(a.unit, a.lhsath, rows, {t.colptr, static_cast<std::size_t>(n)}, kTrace, err)) return;
        if (!first) blocks::pqpiv2lh2().valid = 0;
        a.lhsnzpivot = a.lhsnz;
        // The count of the first pattern is kept separately, because lhsnzpivot goes on to
        // describe the second one.
        if (first) a.lhsnzpiv1 = a.lhsnz;
    }
    if (debug(kDebugPivotIoReport)) {
        services::zvtog("t", 0, R"(\n  Total CPU time for %t is %r seconds.)", R"(\x)", R"(\x)",
                        a.fresh ? "checking if could reuse pivots" : "reordering LHS for MA48B", " ", " ", 0, 0,
                        services::zvcpu() - started, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace linear
