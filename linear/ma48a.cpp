/*
 * Analyses a sparse matrix before LU factorisation: it finds row and column orders, entry
 * positions and room estimates. Both public entry points run analyseCore, one on the caller's
 * fixed arrays, the other on module arrays that can grow. Entries are chained by column, permuted
 * to block triangular form where that applies, sorted by block behind the input, and each
 * non-triangular diagonal block goes to the MA50 kernel, last block first. The kernels' orders are
 * then folded into KEEP, and JCN becomes a map from input entry to final position. INFO gathers
 * results and warnings as the blocks pass, so its starting values must be set before the block
 * loop.
 */
#include "linear/ma48a.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "linear/analyse.hpp"
#include "linear/blocktimes.hpp"
#include "linear/codes.hpp"
#include "linear/pqmnz.hpp"
#include "linear/reports.hpp"
#include "linear/transversal.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

// The function-local static is built on first call, so the block can also be used while other
// static objects are being initialised.
Pqma48a& pqma48a()
{
    static Pqma48a block;
    return block;
}

namespace {

// The constant exists for its initialiser, which registers the reset. The reset assigns a fresh
// value into the same object, so references taken earlier stay valid.
const bool pqma48aRegistered = services::registerReset([] { pqma48a() = Pqma48a{}; });
constexpr RoutineTrace kTrace{"MA48AG"};
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// The analysis of both forms.  plain: the caller's arrays (a, irn, jcn of
// length la), never grown; out-of-range and duplicate entries are warnings;
// the plain kernel; nothing printed.  Otherwise the module's arrays.
void analyseCore(bool plain, float* aArg, std::int32_t* irnArg, std::int32_t* jcnArg, std::int64_t laArg,
                 std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t* keepData,
                 const Ma48Cntl& cntl, const Ma48Icntl& icntl, std::int32_t* iwData, Ma48Info& info, float& rinfo,
                 std::int32_t ndebg, const std::int32_t* debg, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    services::Zvbas1& bas = services::zvbas1();
    // Flags are numbered from 1 while debg is indexed from 0. A flag beyond ndebg counts as off,
    // so a short or null list is accepted, and the plain form reads no flags.
    auto debug = [&](int k) { return !plain && debg != nullptr && k <= ndebg && debg[k - 1] != 0; };
    // The arrays, taken afresh after every enlargement.
    float* a = aArg;
    std::int32_t *irn = irnArg, *jcn = jcnArg;
    std::int64_t la = laArg;
    // Growing the module's arrays can move their storage, so the raw pointers must be fetched
    // again after each enlargement. The usable length is that of the shortest array: sizes 900,
    // 1000 and 950 give la = 900.
    auto refresh = [&]() {
        if (plain) return;
        a = z.eqcoef.data();
        irn = z.eqrow.data();
        jcn = z.eqcol.data();
        la = std::min({z.eqcoef.size(), z.eqrow.size(), z.eqcol.size()});
    };
    refresh();
    // These accessors turn the 1-based positions used throughout into array offsets. They capture
    // the pointers by reference, so after refresh they reach the new storage without being
    // rebuilt.
    auto A = [&](std::int64_t i) -> float& { return a[i - 1]; };
    auto IRN = [&](std::int64_t i) -> std::int32_t& { return irn[i - 1]; };
    auto JCN = [&](std::int64_t i) -> std::int32_t& { return jcn[i - 1]; };
    auto KEEP = [&](std::int64_t i) -> std::int32_t& { return keepData[i - 1]; };
    auto IW = [&](std::int64_t i) -> std::int32_t& { return iwData[i - 1]; };

    float cpucomp = 0.0f, reallocSeconds = 0.0f;
    std::int32_t reallocations = 0;
    bool timesArmed = false;
    // Runs on success and on reported errors. Until timesArmed is set only the size line is
    // printed, so a call turned away by the argument checks adds nothing to the time totals.
    // Returns taken because err was raised bypass it.
    auto closing = [&]() {
        if (plain) return;
        services::zvto2(R"( [%t. Minimum value of MMNZ to analyse is %i.\n%t %i.])", R"(\x)", "MA48AG",
                        "    Estimate of minimum value to factorise is", info(3), info(4), err);
        if (kTrace.failed(err)) return;
        if (!timesArmed) return;
        bas.totalcpuforreallocatesma48 += reallocSeconds;
        bas.totalcpuforcompressionsma48a += cpucomp;
        if (debug(kDebugCompressions) && bas.pgknowscputimes && cpucomp > 0.0f) {
            services::zvto2rb(R"( CPU time for compressions in MA50A is %r seconds)", R"(\x)", cpucomp, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
        if (debug(kDebugReallocationTimes) && bas.pgknowscputimes && reallocations > 0) {
            services::zvtog("t", 0, R"( There were %i reallocations of MMNZ etc in %t via routine %t.)", R"(\x)",
                            R"(\x)", "MA48AG", "PQSVRAMNZ", " ", reallocations, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvtog("t", 0, R"(  CPU time for these reallocations was %r seconds.)", R"(\x)", R"(\x)", " ", " ",
                            " ", 0, 0, reallocSeconds, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    };

    // The formatted reports (only when ICNTL asks for them).  A line that
    // cannot be written ends ma48ag; the plain form has no message to give.
    Ma48Report errors = Ma48Report::errors(icntl, err), warnings = Ma48Report::warnings(icntl, err),
               reports = Ma48Report::reports(icntl, err);
    // True means carry on. A failed write stops the module's form only if err has also been
    // raised; the plain form goes on regardless.
    auto written = [&](bool ok) { return ok || plain || !kTrace.failed(err); };
    auto I = Ma48Report::i;
    // The error report of INFO(1), then the closing lines.
    auto errorReturn = [&]() {
        const std::string because = " Error return from MA48A/AD because ";
        bool ok = true;
        if (!reportSizeError(errors, "MA48A/AD", info(1), m, n, ne, la, info(3), ok)) {
            switch (info(1)) {
            case kMa48StructurallySingular:
                ok = errors.line(because + "matrix structurally " + " singular") &&
                     errors.line(" order is " + I(n, 7) + " and structural rank" + I(info(10), 7));
                break;
            case kMa48BadPermutations: ok = errors.line(because + "faulty permutations input when JOB = 2"); break;
            case kMa48BadJob: ok = errors.line(because + "JOB = " + I(job, 10)); break;
            default: break;
            }
        }
        if (!written(ok)) return;
        closing();
    };

    // Argument checks.
    if (m < 1 || n < 1) {
        info(1) = kInfoBadOrder;
        return errorReturn();
    }
    if (ne < 1) {
        info(1) = kInfoNoEntries;
        return errorReturn();
    }
    // Twice NE is the least length because the input stays in positions 1 to NE while the sorted
    // copy is built in NE+1 to 2NE. The product is formed in 64 bits for the comparison.
    if (la < 2LL * ne) {
        info(1) = kInfoArraysTooSmall;
        info(3) = 2 * ne;
        return errorReturn();
    }
    if (job < 1 || job > 3) {
        info(1) = kMa48BadJob;
        return errorReturn();
    }
    // One work array checks both permutations without clearing in between: rows leave the mark 1,
    // columns the mark 2. With KEEP(1..3) = 2, 3, 2 the third row finds IW(N+2) already 1 and the
    // input is refused; a column meeting a leftover 1 is not misled, because it looks for 2.
    if (job == 2) {
        const std::int32_t mx = std::max(m, n);
        for (std::int32_t i = 1; i <= mx; ++i) IW(n + i) = 0;
        bool bad = false;
        for (std::int32_t i = 1; i <= m && !bad; ++i) {
            const std::int32_t p = KEEP(i);
            if (p < 1 || p > m || IW(n + p) == 1) bad = true;
            else IW(n + p) = 1;
        }
        for (std::int32_t j = 1; j <= n && !bad; ++j) {
            const std::int32_t p = KEEP(m + j);
            if (p < 1 || p > n || IW(n + p) == 2) bad = true;
            else IW(n + p) = 2;
        }
        if (bad) {
            info(1) = kMa48BadPermutations;
            return errorReturn();
        }
    }
    timesArmed = true;
    info(1) = kInfoOk;
    if (reports.on()) {
        std::vector<std::string> head{
            "", " Entering MA48A with",
            " M =" + I(m, 7) + "     N =" + I(n, 6) + "     NE =" + I(ne, 7) + "     JOB =" + I(job, 2) +
                "     LA =" + I(la, 7),
            " CNTL (1:4) =" + Ma48Report::e(cntl(1)) + Ma48Report::e(cntl(2)) + Ma48Report::e(cntl(3)) +
                Ma48Report::e(cntl(4)),
            " ICNTL(1:4) = " + I(icntl(1), 8) + I(icntl(2), 8) + I(icntl(3), 8) + I(icntl(4), 8),
            " ICNTL(6:8) = " + I(icntl(6), 8) + I(icntl(7), 8) + I(icntl(8), 8), " Entries:"};
        bool ok = true;
        for (const std::string& l : head) ok = ok && reports.line(l);
        const std::int64_t shown = reports.full() ? ne : std::min(ne, 9);
        std::string text;
        for (std::int64_t k = 1; k <= shown && ok; ++k) {
            text += Ma48Report::e(A(k)) + I(IRN(k), 6) + I(JCN(k), 6);
            if (k % 3 == 0 || k == shown) {
                ok = reports.line(text);
                text.clear();
            }
        }
        if (ok && job == 2)
            ok = reports.line(" Permutations input (JOB=2)") &&
                 reports.line(" Positions of original rows in the permuted matrix") &&
                 reports.integers("", std::span<const std::int32_t>(keepData, static_cast<std::size_t>(m)), 6, 0) &&
                 reports.line(" Positions of columns of permuted matrix in original matrix ") &&
                 reports.integers("", std::span<const std::int32_t>(keepData + m, static_cast<std::size_t>(n)), 6, 0);
        if (!written(ok)) return;
    }
    // INFO(3) and INFO(4) start at their floors and are raised by the blocks. INFO(10) starts at
    // min(M,N), the highest possible structural rank, and is replaced only if a transversal is
    // computed.
    info(2) = 0;
    info(3) = 2 * ne;
    info(4) = ne;
    for (int i = 5; i <= 9; ++i) info(i) = 0;
    info(10) = std::min(m, n);
    info(11) = info(12) = 0;
    rinfo = 0.0f;

    Ma50Cntl cntl5;
    for (int i = 1; i <= 4; ++i) cntl5(i) = cntl(i);
    Ma50Icntl icntl5;
    icntl5(1) = icntl(1);
    icntl5(2) = icntl(2);
    icntl5(3) = 0;
    icntl5(4) = job == 2 ? 1 : icntl(4);
    icntl5(5) = icntl(5);
    icntl5(6) = 0;
    icntl5(7) = job == 1 ? 0 : (job == 2 ? 2 : 1);
    // A negative CNTL(4) is taken as zero. As the later test is strictly greater, a zero diagonal
    // in a triangular block then never counts towards the rank.
    const float rankBound = std::max(cntl(4), 0.0f);

    // Column lists, heads in IW(N+2 .. 2N+1), links in JCN.
    auto head = [&](std::int32_t j) -> std::int32_t& { return IW(n + 1 + j); };
    for (std::int32_t j = 1; j <= n; ++j) head(j) = 0;
    // Each entry is pushed on the front of its column's chain, and its column index is overwritten
    // by the link. If entries 1, 4 and 7 lie in column 3, then head(3) = 7, JCN(7) = 4, JCN(4) = 1
    // and JCN(1) = 0. From here on the column is known only from the chain an entry is on.
    for (std::int32_t k = 1; k <= ne; ++k) {
        const std::int32_t i = IRN(k), j = JCN(k);
        if (i < 1 || i > m || j < 1 || j > n) {
            ++info(12);
            if (plain) {
                // Left out of every later step.
                if (info(12) <= 10)
                    (void)warnings.line(" Message from MA48A/AD .. indices for entry " + I(k, 7) + " are" + I(i, 6) +
                                        I(j, 6));
                // The zero also matters to the final map: it makes the entry read IRN(NE + 0),
                // which is set to NE for that one pass.
                JCN(k) = 0;
                continue;
            }
            services::zvtog("t", 0, R"(\n Index out of range for entry in position %i.)",
                            R"(\n Row and column indices are %i and %r while N=%r.)", R"(\x)", " ", " ", " ", k, i,
                            static_cast<float>(j), static_cast<float>(n), err);
            if (kTrace.failed(err)) return;
            return kTrace.internal("E-Entry index out of range in MA48AG", err);
        }
        JCN(k) = head(j);
        head(j) = k;
    }

    KeepLayout L0;
    (void)KeepLayout::make(m, n, 0, L0);
    const std::int32_t iptrl = L0.iptrl, iptru = L0.iptru, iptrd = L0.iptrd, iptro = L0.iptro,
                       nblock = L0.nblock, mblock = L0.mblock, kblock = L0.kblock;
    // The smallest block size wanted, at least 1. When it reaches N the block form is not tried,
    // as merging would leave a single block anyway.
    const std::int32_t b = std::max(icntl(6), 1);
    std::int32_t nb = 0;
    bool btf = false;
    if (b < n && m == n && job == 1) {
        // Rows of each column copied column after column to IRN(NE+1 ..).
        auto start = [&](std::int32_t j) -> std::int32_t& { return IW(2LL * n + 1 + j); };
        auto len = [&](std::int32_t j) -> std::int32_t& { return IW(3LL * n + 1 + j); };
        // The scratch areas start above the column heads in IW(N+2 .. 2N+1). The heads must
        // survive this pass because the sort further down walks the same chains again.
        auto mark = [&](std::int32_t i) -> std::int32_t& { return IW(4LL * n + 1 + i); };
        for (std::int32_t i = 1; i <= m; ++i) mark(i) = 0;
        std::int64_t pos = 0;
        for (std::int32_t j = 1; j <= n; ++j) {
            start(j) = static_cast<std::int32_t>(pos + 1);
            for (std::int32_t k = head(j); k != 0; k = JCN(k)) {
                const std::int32_t i = IRN(k);
                // mark(i) holds the last column in which row i was seen, so it needs no clearing
                // between columns. In the module's form a duplicate ends the call here; when this
                // pass is not run, the sort merges and counts it instead.
                if (mark(i) == j) {
                    ++info(11);
                    // Merged with its first occurrence by the sort below.
                    if (plain) {
                        if (info(11) <= 10)
                            (void)warnings.line(" Message from MA48A/AD .. duplicate in position " +
                                                I(pos + 1, 7) + " with indices" + I(i, 6) + I(j, 6));
                        continue;
                    }
                    services::zvtog("t", 0, R"(\n Duplicate entry in position %i with indices %i and %r)", R"(\x)",
                                    R"(\x)", " ", " ", " ", static_cast<std::int32_t>(pos + 1), i,
                                    static_cast<float>(j), 0.0f, err);
                    if (kTrace.failed(err)) return;
                    return kTrace.internal("E-Duplicate entry", err);
                }
                mark(i) = j;
                ++pos;
                IRN(ne + pos) = i;
            }
            len(j) = static_cast<std::int32_t>(pos + 1) - start(j);
        }
        // A transversal: perm(i) the column with row i on the diagonal.
        std::int32_t* perm = iwData;   // IW(1..N)
        std::int32_t ndiag = 0;
        mc21a(n, irn + ne, la - ne, iwData + 2LL * n + 1, iwData + 3LL * n + 1, perm, ndiag, iwData + 4LL * n + 1);
        info(10) = ndiag;
        // With ICNTL(7) zero an incomplete transversal is not an error. The matrix is then treated
        // as one block with identity orders, and INFO(10) keeps the smaller structural rank.
        if (ndiag < n && icntl(7) != 0) {
            info(1) = kMa48StructurallySingular;
            return errorReturn();
        }
        if (ndiag == n) {
            // Starts and lengths by the transversal (in the KEEP scratch of
            // the L and U ends), then the strong components.
            for (std::int32_t i = 1; i <= n; ++i) {
                KEEP(iptrl + i) = start(perm[i - 1]);
                KEEP(iptru + i) = len(perm[i - 1]);
            }
            // The old starts can be overwritten because the loop above has copied them, reordered
            // by the transversal, into KEEP.
            std::int32_t* blkstart = iwData + 2LL * n + 1;   // over the old starts
            std::int32_t nblk = 0;
            mc13d(n, irn + ne, la - ne, keepData + iptrl, keepData + iptru, keepData + m, blkstart, nblk,
                  iwData + 4LL * n + 1);
            // Turns the block order into the two permutations, which run in opposite directions:
            // KEEP(i) is the new place of row i, KEEP(M+j) the original column at place j. If
            // place 1 gets row 2 and perm gives row 2 column 5, then KEEP(2) = 1 and KEEP(M+1) =
            // 5, which puts entry (2,5) on the diagonal.
            for (std::int32_t j = 1; j <= n; ++j) {
                const std::int32_t p = KEEP(m + j);
                KEEP(p) = j;
                KEEP(m + j) = perm[p - 1];
            }
            // Block sizes: 1 x 1 blocks in a row join into triangular blocks.
            std::int32_t* size = iwData + 3LL * n + 1;   // over the old lengths
            std::int32_t count = 0;
            // A negative size marks a triangular block. Strong components of sizes 1, 1, 3, 1
            // become -2, 3, -1: the second 1 extends the open run, the 3 ends it, and the last 1
            // starts a new run.
            for (std::int32_t k = 1; k <= nblk; ++k) {
                const std::int32_t s = (k < nblk ? blkstart[k] : n + 1) - blkstart[k - 1];
                if (s == 1) {
                    if (count > 0 && size[count - 1] < 0) --size[count - 1];
                    else size[count++] = -1;
                } else {
                    size[count++] = s;
                }
            }
            if (count < 2) {
                nb = 1;
                KEEP(nblock + 3) = n;
                KEEP(mblock + 3) = size[0] < 0 ? -n : n;
            } else {
                // Blocks below b absorb the next.
                std::int32_t out = 0;
                // A merged block loses its triangular mark, since entries between its parts now
                // fall inside it. With b = 3 the sizes -2, 3, -1 become 5, -1: the first takes in
                // the second, while the last has nothing to absorb and stays small. Writing in
                // place is sound because out never passes k.
                for (std::int32_t k = 0; k < count; ++k) {
                    std::int32_t s = size[k];
                    bool merged = false;
                    while (std::abs(s) < b && k + 1 < count) {
                        s = std::abs(s) + std::abs(size[++k]);
                        merged = true;
                    }
                    size[out++] = merged ? std::abs(s) : s;
                }
                nb = out;
                for (std::int32_t k = 1; k <= nb; ++k) {
                    // Sizes and marks are stored three apart, as the KEEP layout interleaves its
                    // per-block lists.
                    KEEP(nblock + 3 * k) = std::abs(size[k - 1]);
                    KEEP(mblock + 3 * k) = size[k - 1];
                }
            }
            btf = true;
        }
    }
    if (!btf) {
        nb = 1;
        if (job != 2) {
            for (std::int32_t i = 1; i <= m; ++i) KEEP(i) = i;
            for (std::int32_t j = 1; j <= n; ++j) KEEP(m + j) = j;
        }
        KEEP(nblock + 3) = n;
        // Zero is not negative, so the block loop sends this single block to the kernel and does
        // not take it as triangular.
        KEEP(mblock + 3) = 0;
    }
    KEEP(kblock + 3) = nb;
    // True whenever the copying pass above ran, even if its transversal was incomplete. Duplicates
    // have then been counted already and the sort must not count them again.
    const bool btfTried = b < n && m == n && job == 1;

    // Sorting into the permuted block structure: diagonal parts upwards from
    // NE+1, off-diagonal parts downwards from 2NE.
    {
        auto mark = [&](std::int32_t r) -> std::int32_t& { return IW(2LL * n + 1 + r); };
        auto where = [&](std::int32_t r) -> std::int32_t& { return IW(2LL * n + 1 + m + r); };
        for (std::int32_t r = 1; r <= m; ++r) mark(r) = 0;
        // The upward and downward fills cannot collide, because together they hold at most NE
        // entries. Column j's off-diagonal part therefore runs backwards, from IPTRO(j) down to
        // IPTRO(j+1) + 1.
        std::int32_t p = 1, q = ne;
        std::int32_t j1 = 1;
        for (std::int32_t jb = 1; jb <= nb; ++jb) {
            const std::int32_t nc = KEEP(nblock + 3 * jb), j2 = j1 + nc - 1;
            const bool tri = KEEP(mblock + 3 * jb) < 0;
            for (std::int32_t j = j1; j <= j2; ++j) {
                const std::int32_t c = KEEP(m + j);
                KEEP(iptrd + j) = p;
                KEEP(iptro + j) = q;
                // In a triangular block a zero diagonal is placed first in each column and the
                // real diagonal entry is then added to it. This guarantees that the diagonal value
                // sits exactly at IPTRD(j), where the rank count reads it.
                if (tri) {
                    A(ne + p) = 0.0f;
                    IRN(ne + p) = j;
                    mark(j) = j;
                    where(j) = p;
                    ++p;
                }
                for (std::int32_t k = head(c); k != 0;) {
                    // The link has to be saved first, because JCN(k) is about to be replaced by
                    // the entry's place in the sorted copy.
                    const std::int32_t next = JCN(k);
                    const std::int32_t r = KEEP(IRN(k));
                    // A repeated row in the same column is summed into the first occurrence and
                    // both entries record the same place, so they share one position in the final
                    // map.
                    if (mark(r) == j) {
                        const std::int32_t at = where(r);
                        JCN(k) = at;
                        A(ne + at) += A(k);
                        // The diagonal of a triangular block merges into its
                        // placeholder uncounted.
                        if (!(tri && r == j && at == KEEP(iptrd + j)) && !btfTried) {
                            ++info(11);
                            if (info(11) <= 10 &&
                                !written(warnings.line(" Message from MA48A/AD .. duplicate in position " + I(k, 7) +
                                                       " with indices" + I(IRN(k), 6) + I(c, 6))))
                                return;
                        }
                    } else {
                        mark(r) = j;
                        std::int32_t at;
                        // Rows outside the block's range go to the off-diagonal part only in a
                        // square matrix. A rectangular one has a single block that owns all rows:
                        // with M = 5 and N = 3, row 5 lies outside 1 to 3 but still belongs to it.
                        if ((r >= j1 && r <= j2) || m != n) at = p++;
                        else at = q--;
                        where(r) = at;
                        JCN(k) = at;
                        A(ne + at) = A(k);
                        IRN(ne + at) = r;
                    }
                    k = next;
                }
            }
            j1 = j2 + 1;
        }
        KEEP(iptrd + n + 1) = p;
        KEEP(iptro + n + 1) = q;
        // The row indices are copied back to the front because the kernels overwrite the sorted
        // copy behind NE. The gap from p to q, left by merged or dropped entries, is cleared.
        for (std::int32_t i = 1; i < p; ++i) IRN(i) = IRN(ne + i);
        for (std::int32_t i = q + 1; i <= ne; ++i) IRN(i) = IRN(ne + i);
        for (std::int32_t i = p; i <= q; ++i) IRN(i) = 0;
    }

    // The diagonal blocks, last to first.
    BlockTimer timer("MA48AG", debug(kDebugBlockTimes), debug(kDebugLargestBlockTimes));
    Pqma48a& stats = pqma48a();
    stats.nzmax = 0;
    stats.jbmax = -1;
    stats.nrmax = -1;
    std::int32_t done = 0;
    {
        std::int32_t jlastNext = n;
        // The order is essential. Each kernel call gets everything from its block's start to the
        // end of the arrays, so it may overwrite later blocks and the off-diagonal part, which are
        // finished with, but not earlier blocks still waiting in the sorted copy.
        for (std::int32_t jb = nb; jb >= 1; --jb) {
            const std::int32_t nc = KEEP(nblock + 3 * jb), jlast = jlastNext, jfirst = jlast - nc + 1;
            jlastNext = jfirst - 1;
            if (KEEP(mblock + 3 * jb) < 0) {
                for (std::int32_t j = jfirst; j <= jlast; ++j) {
                    // A triangular block needs no kernel: its order is the identity, and its rank
                    // is the number of diagonal values above the bound.
                    if (std::fabs(A(ne + KEEP(iptrd + j))) > rankBound) ++info(5);
                    IW(j) = j;
                    IW(m + j) = j;
                }
                continue;
            }
            const std::int32_t nzb = KEEP(iptrd + jlast + 1) - KEEP(iptrd + jfirst);
            const std::int32_t k0 = KEEP(iptrd + jfirst) - 1;
            // The kernel numbers rows and columns from 1 within the block, so indices and column
            // starts are shifted. In a block starting at column 4, row 6 becomes row 3.
            for (std::int32_t i = 1; i <= nzb; ++i) IRN(ne + k0 + i) = IRN(k0 + i) - (jfirst - 1);
            for (std::int32_t j = jfirst; j <= jlast; ++j) IW(m + j) = KEEP(iptrd + j) - k0;
            const std::int32_t nr = nb == 1 ? m : nc;
            // The caller's permutations were already applied by the sort, so the order handed to
            // the kernel is the identity.
            if (job == 2) {
                for (std::int32_t i = 1; i <= nr; ++i) IW(jfirst + i - 1) = i;
                for (std::int32_t i = 1; i <= nc; ++i) IW(m + n + jfirst + i - 1) = i;
            }
            // Records the kernel block with the most entries. The test is strict and blocks run
            // backwards, so on a tie the one later in the matrix is kept; without such a block the
            // -1 values remain.
            if (nzb > stats.nzmax) {
                stats.nzmax = nzb;
                stats.jbmax = jb;
                stats.nrmax = nr;
            }
            info(7) = std::max(info(7), nr);
            info(8) += nc;
            info(9) += nzb;
            if (debug(kDebugMa50aCalls)) {
                services::zvto2i(R"( [MA48AX. Calling MA50AX, JB=%i, NR=%i.])", R"(\x)", jb, nr, err);
                if (kTrace.failed(err)) return;
            }
            // A flag raised before the kernel is charged to the work before
            // it, not to the block; the plain form runs without the checks.
            const std::string blockText = services::rightJustified(jb, 8);
            if (!plain) {
                services::zvaprw("before calling MA50AG for block number " + blockText, " ", err);
                if (kTrace.failed(err)) return;
            }
            Ma50aHold hold;
            // Must be cleared before the first call only. On a repeat after an enlargement the
            // same hold goes back to the kernel with what it recorded.
            hold.holdInt(kHoldStopped) = 0;
            std::int32_t compress = 0;
            Ma50Info info5;
            float rinfo5 = 0.0f;
            std::int32_t np = 0;
            for (;;) {
                if (debug(kDebugPauseBeforeKernel) && !debugPause(kTrace, "About to call MA50AG. C/R to continue", err)) return;
                timer.start();
                // The caller's arrays cannot grow, so the plain kernel runs once and a shortage
                // comes back through INFO5(1).
                if (plain) {
                    ma50a(nr, nc, nzb, static_cast<std::int32_t>(la - ne - k0), a + ne + k0, irn + ne + k0, jcn + ne,
                          iwData + m + jfirst - 1, cntl5, icntl5, iwData + jfirst - 1, np, iwData + m + 2LL * n,
                          iwData + 2LL * m + 2LL * n, iwData + 3LL * m + 2LL * n, iwData + 4LL * m + 2LL * n,
                          iwData + 5LL * m + 2LL * n, iwData + m + n + jfirst - 1, keepData + iptru + done,
                          keepData + iptrl + done, iwData + 6LL * m + 2LL * n, info5, rinfo5);
                    break;
                }
                // Enlarging rather than compressing is chosen only while
                // memory for half as much again is there: short of memory,
                // compressing is what lets the analysis finish.
                hold.roomToEnlarge = [] {
                    const Pqmnz& z = pqmnz();
                    return nzRoomFor(6LL * std::min({z.eqcoef.size(), z.eqrow.size(), z.eqcol.size()}));
                };
                hold.enlargeRatherThanCompress = pqmnz().compressionByCount;
                ma50ag(nr, nc, nzb, static_cast<std::int32_t>(la - ne - k0), a + ne + k0, irn + ne + k0, jcn + ne,
                       iwData + m + jfirst - 1, cntl5, icntl5, iwData + jfirst - 1, np, iwData + m + 2LL * n,
                       iwData + 2LL * m + 2LL * n, iwData + 3LL * m + 2LL * n, iwData + 4LL * m + 2LL * n,
                       iwData + 5LL * m + 2LL * n, iwData + m + n + jfirst - 1, keepData + iptru + done,
                       keepData + iptrl + done, iwData + 6LL * m + 2LL * n, info5, rinfo5, 0, debg, hold,
                       bas.compressma48a, compress, cpucomp, err);
                if (kTrace.failed(err)) return;
                services::zvaprw("after calling MA50AG for block number " + blockText, " ", err);
                if (kTrace.failed(err)) return;
                if (info5(1) != kMa50StoppedForRoom) break;
                const float t0 = services::zvcpu();
                // The kernel counts its need from the start of its own stretch, so the offset is
                // added back: a need of 500 with k0 = 40 and NE = 300 asks for 840. The sum is in
                // 64 bits so that an excess is detected before the narrowing below.
                const std::int64_t need = static_cast<std::int64_t>(hold.holdInt(kHold50aNeed)) + k0 + ne;
                if (need > kMaxInt32) {
                    services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                                    "  calculating minimum size of MMNZ for LU decomposition.", 0, err);
                    if (kTrace.failed(err)) return;
                    return kTrace.fail("E-MinMMNZ too large", err);
                }
                services::zvto2i(R"(\n [Exit from MA50AG since must increase MMNZ, MMNZ1 and MMNZ2)",
                                 R"(\n   from %i to at least %i.])", static_cast<std::int32_t>(la),
                                 static_cast<std::int32_t>(need), err);
                if (kTrace.failed(err)) return;
                pqsvramnz("ma48ag", "3", !debug(kDebugExactGrowth), static_cast<std::int32_t>(need), compress, err);
                if (kTrace.failed(err)) return;
                // Without this the repeated kernel call would use pointers into the arrays as they
                // were before the enlargement.
                refresh();
                reallocSeconds += services::zvcpu() - t0;
                ++reallocations;
            }
            pqmnz().numcompressions += hold.compressions;
            // NP takes the place of the block size used so far. Triangular blocks never reach this
            // line and keep their negative mark, which the entry count near the end relies on.
            KEEP(mblock + 3 * jb) = np;
            if (!timer.finish(kTrace, jb, nr, np < 0, err)) return;
            // Takes the kernel's local orders back to whole-matrix numbering: in a block starting
            // at 4, local index 2 becomes 5. The final renumbering needs this for every block.
            for (std::int32_t i = 1; i <= nr; ++i) IW(jfirst + i - 1) += jfirst - 1;
            for (std::int32_t j = jfirst; j <= jlast; ++j) IW(m + j) += jfirst - 1;
            const std::int32_t k5 = info5(1);
            // A warning is added only if INFO(1) does not yet contain it, so two rank-deficient
            // blocks raise it once. A shortage of room does not end the loop: the remaining blocks
            // are still analysed, so INFO(3) covers them too.
            if (k5 == kMa50WarnRankDeficient && (info(1) == kInfoOk || info(1) == kMa48WarnFullProcessing))
                info(1) += kMa48WarnRankDeficient;
            else if (k5 == kMa50aWarnNoDiagonalPivot && (info(1) == kInfoOk || info(1) == kMa48WarnRankDeficient))
                info(1) += kMa48WarnFullProcessing;
            else if (k5 == kMa50aWarnBoth && info(1) >= 0) info(1) = kMa48WarnRankAndFull;
            else if (k5 == kInfoArraysTooSmall) info(1) = kInfoArraysTooSmall;
            info(2) += info5(2);
            // The largest need over the blocks, measured from the start of the arrays and capped
            // at the largest 32-bit value.
            info(3) = static_cast<std::int32_t>(
                std::min<std::int64_t>(std::max<std::int64_t>(info(3), static_cast<std::int64_t>(info5(3)) + k0 + ne), kMaxInt32));
            info(5) += info5(5);
            info(6) += info5(6);
            rinfo += rinfo5;
            ++done;
            // Slot done holds the figures of the block just finished, counting from the last
            // block. The kernel's scratch in KEEP starts right after the filled slots, so done may
            // be raised only after the kernel has returned.
            KEEP(iptru + done) = info5(4) - 2 * nr;
            KEEP(iptrl + done) = info5(4);
        }
    }
    if (!timer.report(kTrace, err)) return;
    // The least length for the refactorisation, blocks in matrix order.
    {
        std::int64_t info4 = ne, s = ne;
        // Counting down from done visits the blocks in matrix order. With NE = 100 and INFO5(4) of
        // 60 (nr = 10) then 50, the first block gives 100 + 60 = 160, s grows by 40 to 140, and
        // the second gives 190, which becomes INFO(4).
        for (std::int32_t k = done; k >= 1; --k) {
            info4 = std::max(info4, s + KEEP(iptrl + k));
            s += KEEP(iptru + k);
        }
        if (info4 > kMaxInt32) {
            services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                            "  calculating minimum size of MMNZ for LU decomposition.", 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-MinMMNZ too large", err);
        }
        info(4) = static_cast<std::int32_t>(info4);
    }
    if (info(1) == kInfoArraysTooSmall) return errorReturn();

    // Final form: columns in the kernels' orders, rows renumbered.
    for (std::int32_t i = 1; i <= ne; ++i) IRN(ne + i) = IRN(i);
    // Old pointers kept in IW (M+N+1 ..), old column names in KEEP(IPTRL+..).
    auto oldD = [&](std::int32_t j) -> std::int32_t& { return IW(static_cast<std::int64_t>(m) + n + j); };
    auto oldO = [&](std::int32_t j) -> std::int32_t& { return IW(static_cast<std::int64_t>(m) + 2LL * n + 1 + j); };
    for (std::int32_t j = 1; j <= n + 1; ++j) {
        oldD(j) = KEEP(iptrd + j);
        oldO(j) = KEEP(iptro + j);
    }
    // The room figures in this part of KEEP were used up above, so it can hold the old column
    // names while KEEP(M+1 ..) is rewritten.
    for (std::int32_t j = 1; j <= n; ++j) KEEP(iptrl + j) = KEEP(m + j);
    std::int32_t d = 1;
    // The two orders run in opposite directions: IW(M+j) names the sorted column that moves to
    // place j, whereas IW(r) gives the new place of sorted row r. Once an index has been read, its
    // slot is reused for the entry's new position, which the map is built from.
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t c = IW(m + j);
        KEEP(iptrd + j) = d;
        for (std::int32_t pos = oldD(c); pos < oldD(c + 1); ++pos) {
            IRN(d) = IW(IRN(ne + pos));
            IRN(ne + pos) = d;
            ++d;
        }
    }
    KEEP(iptrd + n + 1) = d;
    // The off-diagonal part starts right after the last diagonal entry, which closes any gap left
    // by the sort. The inner loop steps down because these columns were stored backwards.
    std::int32_t o = d;
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t c = IW(m + j);
        KEEP(iptro + j) = o;
        for (std::int32_t pos = oldO(c); pos > oldO(c + 1); --pos) {
            IRN(o) = IW(IRN(ne + pos));
            IRN(ne + pos) = o;
            ++o;
        }
    }
    KEEP(iptro + n + 1) = o;
    for (std::int32_t i = 1; i <= m; ++i) KEEP(i) = IW(KEEP(i));
    for (std::int32_t j = 1; j <= n; ++j) KEEP(m + j) = KEEP(iptrl + IW(m + j));
    {
        // Entries left out as out of range have JCN(k) = 0 and so read IRN(NE), which is why it
        // holds NE for this pass. With at least one entry dropped, position NE is free of matrix
        // entries. The original index is put back afterwards.
        const std::int32_t saved = IRN(ne);
        IRN(ne) = ne;
        for (std::int32_t k = 1; k <= ne; ++k) JCN(k) = IRN(ne + JCN(k));
        IRN(ne) = saved;
    }
    if (info(11) > 0 || info(12) > 0) info(1) += kMa48WarnDuplicates;
    if (info(11) > 0) {
        // The minus sign marks that duplicates exist. Every map value is at least 1, so the sign
        // always shows, and a reader of the map must take the magnitude as the position.
        JCN(1) = -JCN(1);
        if (!written(warnings.line(" Message from MA48A/AD .." + I(info(11), 8) + " duplicates found"))) return;
    }
    if (info(12) > 0 &&
        !written(warnings.line(" Message from MA48A/AD .." + I(info(12), 8) + " out-of-range indices found")))
        return;
    // The estimated rank cannot exceed the structural rank, so it is lowered to it, and the rank
    // warning is added unless INFO(1) already includes it.
    if (info(10) < info(5)) {
        info(5) = info(10);
        if (!(info(1) == kMa48WarnRankDeficient || info(1) == kMa48WarnBothFirst || info(1) >= kMa48WarnRankAndFull))
            info(1) += kMa48WarnRankDeficient;
    }
    std::int32_t nztri = 0, j1 = 1;
    for (std::int32_t jb = 1; jb <= nb; ++jb) {
        const std::int32_t nc = KEEP(nblock + 3 * jb);
        // IPTRD was rebuilt above, so the difference counts merged entries once.
        if (KEEP(mblock + 3 * jb) < 0) nztri += KEEP(iptrd + j1 + nc) - KEEP(iptrd + j1);
        j1 += nc;
    }
    stats.nztri = nztri;
    // The off-diagonal entries lie between the two end pointers, as that part follows directly
    // after the diagonal one.
    stats.nzoff = std::max(KEEP(iptro + n + 1) - KEEP(iptrd + n + 1), 0);
    if (reports.on()) {
        std::string infoLine = " INFO  =" + I(info(1), 5);
        for (int k = 2; k <= 12; ++k) infoLine += I(info(k), 6);
        const bool ok =
            reports.line("") && reports.line(" Leaving MA48A with") && reports.line(infoLine) &&
            reports.line(" RINFO =" + Ma48Report::f1(rinfo, 12)) && reports.line(" Permuted matrix by blocks (IRN)") &&
            reportPermutedMatrix(reports, m, n, keepData, irn, nullptr) &&
            reports.integers(" JCN (MAP) =", std::span<const std::int32_t>(jcn, static_cast<std::size_t>(ne)), 6, 6) &&
            reportKeep(reports, m, n, keepData, false);
        if (!written(ok)) return;
    }
    closing();
}

}  // namespace

// Passes null arrays and length 0, because analyseCore loads the module's arrays before its first
// check.
void ma48ag(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t* keep,
            const Ma48Cntl& cntl, const Ma48Icntl& icntl, std::int32_t* iw, Ma48Info& info, float& rinfo,
            std::int32_t ndebg, const std::int32_t* debg, ErrMsg& err)
{
    analyseCore(false, nullptr, nullptr, nullptr, 0, m, n, ne, job, keep, cntl, icntl, iw, info, rinfo, ndebg, debg,
                err);
}

// Never enlarges the arrays: too small an LA is reported in INFO(1), with the length to try in
// INFO(3). The local err is not passed back, so INFO and RINFO are the only outcome the caller
// sees.
void ma48a(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t la, float* a,
           std::int32_t* irn, std::int32_t* jcn, std::int32_t* keep, const Ma48Cntl& cntl, const Ma48Icntl& icntl,
           std::int32_t* iw, Ma48Info& info, float& rinfo)
{
    ErrMsg err;
    analyseCore(true, a, irn, jcn, la, m, n, ne, job, keep, cntl, icntl, iw, info, rinfo, 0, nullptr, err);
}

}  // namespace linear
