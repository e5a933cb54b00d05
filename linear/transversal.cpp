#include "linear/transversal.hpp"

#include <algorithm>
#include <vector>

#include "linear/vec1.hpp"
#include "services/core/memory.hpp"

namespace linear {

namespace {
Mc21bRoutine& mc21bSeam()
{
    static Mc21bRoutine routine = nullptr;
    return routine;
}

// The same search without the set-aside rows and the column records: the
// form mc21b falls back on when the memory for those cannot be had.  It
// returns the same permutation, only more slowly.
void plainSearch(std::int32_t n, const Vec1<const std::int32_t>& icn, const Vec1<const std::int32_t>& ip,
                 const Vec1<const std::int32_t>& lenr, const Vec1<std::int32_t>& iperm, std::int32_t& ndiag,
                 const Vec1<std::int32_t>& pr, const Vec1<std::int32_t>& arp, const Vec1<std::int32_t>& cv,
                 const Vec1<std::int32_t>& out)
{
    for (std::int32_t i = 1; i <= n; ++i) {
        arp(i) = lenr(i) - 1;
        cv(i) = 0;
        iperm(i) = 0;
    }
    for (std::int32_t jord = 1; jord <= n; ++jord) {
        std::int32_t j = jord;
        pr(j) = -1;
        std::int32_t i = 0;
        std::int64_t ii = 0, in2 = 0;
        bool found = false;
        for (std::int32_t k = 1; k <= jord && !found; ++k) {
            // Look-ahead: a free column among the row's entries not yet looked at.
            std::int64_t in1 = arp(j);
            if (in1 >= 0) {
                in2 = std::int64_t{ip(j)} + lenr(j) - 1;
                in1 = in2 - in1;
                for (ii = in1; ii <= in2; ++ii) {
                    i = icn(ii);
                    if (iperm(i) == 0) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    arp(j) = static_cast<std::int32_t>(in2 - ii - 1);
                    break;
                }
                arp(j) = -1;
            }
            // Depth-first step: the first column not yet visited from this root.
            out(j) = lenr(j) - 1;
            bool advanced = false;
            for (std::int32_t kk = 1; kk <= jord; ++kk) {
                in1 = out(j);
                if (in1 >= 0) {
                    in2 = std::int64_t{ip(j)} + lenr(j) - 1;
                    in1 = in2 - in1;
                    for (ii = in1; ii <= in2; ++ii) {
                        i = icn(ii);
                        if (cv(i) != jord) {
                            advanced = true;
                            break;
                        }
                    }
                    if (advanced) break;
                }
                // Row j is exhausted: back to its predecessor.
                j = pr(j);
                if (j == -1) break;
            }
            if (!advanced) break;   // the root cannot be matched
            cv(i) = jord;
            pr(iperm(i)) = j;
            out(j) = static_cast<std::int32_t>(in2 - ii - 1);
            j = iperm(i);
        }
        if (!found) continue;
        // Augment along the path back to the root.
        iperm(i) = j;
        ++ndiag;
        for (std::int32_t k = 1; k <= jord; ++k) {
            j = pr(j);
            if (j == -1) break;
            const std::int64_t at = std::int64_t{ip(j)} + lenr(j) - out(j) - 2;
            iperm(icn(at)) = j;
        }
    }
}

// Completes a partial matching to a permutation: the unmatched positions
// take the unmatched rows, both in increasing order.
void completePermutation(std::int32_t n, const Vec1<std::int32_t>& iperm, std::int32_t ndiag,
                         const Vec1<std::int32_t>& arp, const Vec1<std::int32_t>& out)
{
    if (ndiag == n) return;
    for (std::int32_t i = 1; i <= n; ++i) arp(i) = 0;
    std::int32_t k = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (iperm(i) == 0) {
            ++k;
            out(k) = i;
        } else {
            arp(iperm(i)) = i;
        }
    }
    k = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (arp(i) != 0) continue;
        ++k;
        iperm(out(k)) = i;
    }
}
}  // namespace

void setMc21bForTesting(Mc21bRoutine routine) { mc21bSeam() = routine; }

void mc21bPlain(std::int32_t n, const std::int32_t* icnData, std::int64_t licn, const std::int32_t* ipData,
                const std::int32_t* lenrData, std::int32_t* rowpermData, std::int32_t& ndiag, std::int32_t* prData,
                std::int32_t* arpData, std::int32_t* cvData, std::int32_t* outData)
{
    ndiag = 0;
    if (n <= 0) return;
    const Vec1<const std::int32_t> icn(icnData, licn > 0 ? licn : kMaxInt32);
    const Vec1<const std::int32_t> ip(ipData, n), lenr(lenrData, n);
    const Vec1<std::int32_t> iperm(rowpermData, n), pr(prData, n), arp(arpData, n), cv(cvData, n),
        out(outData, n);
    plainSearch(n, icn, ip, lenr, iperm, ndiag, pr, arp, cv, out);
    completePermutation(n, iperm, ndiag, arp, out);
}

void mc21a(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* rowperm, std::int32_t& ndiag,
           std::int32_t* iw)
{
    if (n <= 0) {
        ndiag = 0;
        return;
    }
    (mc21bSeam() != nullptr ? mc21bSeam() : mc21b)(n, icn, licn, ip, lenr, rowperm, ndiag, iw, iw + n,
                                                   iw + 2 * std::int64_t{n}, iw + 3 * std::int64_t{n});
}

// Depth-first search for an augmenting path from each row in turn, with a
// cheap look-ahead for a free column first.  The look-ahead pointers are
// never reset: a column once matched stays matched, so the columns a
// look-ahead passed over need no second look.
//
// Each root's search returns the first augmenting path in the order of the
// depth-first search; two things make finding that same path cheaper.
//
// Rows that can never reach a free column are not entered again.  When a
// row's search is exhausted and its part of the search (the rows entered
// after it and not yet set aside) has no way back to a row entered before
// it, those rows form a closed set: every column they hold is matched within
// the set or to a row already set aside, and no free column is reachable.
// Later augmentations cannot open one (an alternating path that met an
// augmented path would have reached that path's free column before), so
// their columns are marked dead and skipped like columns visited in the
// current search; entering them would only have failed again.  The sets are
// found as Tarjan's strong components of the search, with the visit stamps
// in cv as the node numbers.
//
// The search is bound by the latency of its chain of loads (a column's mark,
// its row, the row's list, the marks of the list's columns), so each matched
// column carries where its row's list lies beside its row, and the path of
// the search lives in a stack of its own instead of in arrays by row.
void mc21b(std::int32_t n, const std::int32_t* icnData, std::int64_t licn,
           const std::int32_t* ipData, const std::int32_t* lenrData, std::int32_t* rowpermData,
           std::int32_t& ndiag, std::int32_t* prData, std::int32_t* arpData,
           std::int32_t* cvData, std::int32_t* outData)
{
    ndiag = 0;
    if (n <= 0) return;
    const Vec1<const std::int32_t> icn(icnData, licn > 0 ? licn : kMaxInt32);
    const Vec1<const std::int32_t> ip(ipData, n), lenr(lenrData, n);
    // iperm(i): the row matched to column i (0: free); cv(i): the stamp of
    // the visit that last entered column i's row, kDead once that row can
    // reach no free column; arp(j): row j's look-ahead pointer; pending:
    // the columns entered in this search and not yet set aside, the root's
    // 0 at the bottom (never more than N: a search enters matched columns
    // only).
    const Vec1<std::int32_t> iperm(rowpermData, n), pending(prData, n), arp(arpData, n), cv(cvData, n),
        out(outData, n);
    constexpr std::int32_t kDead = 2147483647;

    // Where the list of column i's matched row lies.
    struct RowList {
        std::int32_t start = 0, len = 0;
    };
    std::vector<RowList> listOf;
    // One level of the search path: its row, where its scan goes on, the
    // end of its list and the lowest stamp reachable from it so far.
    struct Level {
        std::int64_t next = 0, last = 0;
        std::int32_t row = 0, low = 0;
    };
    std::vector<Level> path;
    if (!services::tryAllocate(listOf, std::int64_t{n} + 1) || !services::tryAllocate(path, std::int64_t{n})) {
        mc21bPlain(n, icnData, licn, ipData, lenrData, rowpermData, ndiag, prData, arpData, cvData, outData);
        return;
    }

    for (std::int32_t i = 1; i <= n; ++i) {
        arp(i) = lenr(i) - 1;
        cv(i) = 0;
        iperm(i) = 0;
    }
    std::int32_t clock = 0;   // the stamp of the latest visit
    for (std::int32_t jord = 1; jord <= n; ++jord) {
        if (clock > kDead - 2 - n) {
            // Stamps run out: only "dead" and "before this search" matter.
            for (std::int32_t i = 1; i <= n; ++i)
                if (cv(i) != kDead) cv(i) = 0;
            clock = 0;
        }
        const std::int32_t searchStart = clock + 1;
        std::int32_t top = 1;
        pending(top) = 0;
        std::size_t d = 0;   // the level of the head of the path
        Level head{ip(jord), std::int64_t{ip(jord)} + lenr(jord) - 1, jord, ++clock};
        std::int32_t stamp = clock;   // the head's own stamp
        std::int32_t freeColumn = 0;
        for (;;) {
            // Look-ahead from the head's row.
            if (const std::int32_t a = arp(head.row); a >= 0) {
                for (std::int64_t ii = head.last - a; ii <= head.last; ++ii) {
                    const std::int32_t i = icn(ii);
                    if (iperm(i) == 0) {
                        freeColumn = i;
                        arp(head.row) = static_cast<std::int32_t>(head.last - ii - 1);
                        break;
                    }
                }
                if (freeColumn != 0) break;
                arp(head.row) = -1;
            }
            // Depth-first step: the first column not yet visited in this
            // search, going back along the path from exhausted rows.
            std::int32_t column = 0;
            for (;;) {
                for (; head.next <= head.last; ++head.next) {
                    const std::int32_t i = icn(head.next);
                    const std::int32_t c = cv(i);
                    if (c < searchStart) {
                        column = i;
                        break;
                    }
                    if (c != kDead && c < head.low) head.low = c;
                }
                if (column != 0) break;
                if (head.low == stamp) {
                    // A closed set: pop it, down to the column the head was
                    // entered by (the root's 0 for the root).
                    const std::int32_t entry = d == 0 ? 0 : icn(path[d - 1].next);
                    for (;;) {
                        const std::int32_t c = pending(top--);
                        if (c == 0) break;
                        cv(c) = kDead;
                        if (c == entry) break;
                    }
                }
                if (d == 0) break;   // the root cannot be matched
                const std::int32_t childLow = head.low;
                head = path[--d];
                stamp = d == 0 ? searchStart : cv(icn(path[d - 1].next));
                head.low = std::min(head.low, childLow);
            }
            if (column == 0) break;
            // Down through the column: the level left records the column's
            // position (its scan goes on after it on the way back).
            path[d++] = head;
            cv(column) = ++clock;
            pending(++top) = column;
            const RowList l = listOf[static_cast<std::size_t>(column)];
            head = {l.start, std::int64_t{l.start} + l.len - 1, iperm(column), clock};
            stamp = clock;
        }
        if (freeColumn == 0) continue;
        // Augment: the head takes the free column, each row on the way back
        // the column through which the search left it.
        ++ndiag;
        auto take = [&](std::int32_t column, std::int32_t row) {
            iperm(column) = row;
            listOf[static_cast<std::size_t>(column)] = {ip(row), lenr(row)};
        };
        take(freeColumn, head.row);
        while (d > 0) {
            --d;
            take(icn(path[d].next), path[d].row);
        }
    }
    completePermutation(n, iperm, ndiag, arp, out);
}

void mc13d(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* neword, std::int32_t* blkstart,
           std::int32_t& nblk, std::int32_t* iw)
{
    if (n <= 0) {
        nblk = 0;
        return;
    }
    mc13e(n, icn, licn, ip, lenr, neword, blkstart, nblk, iw, iw + n, iw + 2 * std::int64_t{n});
}

// Tarjan's algorithm without recursion: the path is kept through prev, the
// stack at the end of blkstart (its bottom at blkstart(N)), and the scan
// position of each node in neword until the last loop overwrites it.
void mc13e(std::int32_t n, const std::int32_t* icnData, std::int64_t licn,
           const std::int32_t* ipData, const std::int32_t* lenrData, std::int32_t* newordData,
           std::int32_t* blkstartData, std::int32_t& nblk, std::int32_t* lowlData,
           std::int32_t* numbData, std::int32_t* prevData)
{
    nblk = 0;
    if (n <= 0) return;
    const Vec1<const std::int32_t> icn(icnData, licn > 0 ? licn : kMaxInt32);
    const Vec1<const std::int32_t> ip(ipData, n), lenr(lenrData, n);
    const Vec1<std::int32_t> ib(newordData, n), stack(blkstartData, n), lowl(lowlData, n),
        numb(numbData, n), prev(prevData, n);

    std::int32_t placed = 0;
    const std::int64_t limit = 2 * std::int64_t{n} - 1;
    for (std::int32_t j = 1; j <= n; ++j) {
        numb(j) = 0;
        ib(j) = lenr(j) - 1;
    }
    for (std::int32_t isn = 1; isn <= n && placed < n; ++isn) {
        if (numb(isn) != 0) continue;
        std::int32_t iv = isn;
        std::int32_t ist = 1;   // nodes on the stack
        lowl(iv) = 1;
        numb(iv) = 1;
        stack(n) = iv;
        for (std::int64_t k = 1; k <= limit; ++k) {
            std::int64_t i1 = ib(iv);
            bool pushed = false;
            if (i1 >= 0) {
                const std::int64_t i2 = std::int64_t{ip(iv)} + lenr(iv) - 1;
                i1 = i2 - i1;
                for (std::int64_t ii = i1; ii <= i2; ++ii) {
                    const std::int32_t iw = icn(ii);
                    if (numb(iw) == 0) {
                        ib(iv) = static_cast<std::int32_t>(i2 - ii - 1);
                        prev(iw) = iv;
                        iv = iw;
                        ++ist;
                        lowl(iv) = ist;
                        numb(iv) = ist;
                        stack(n + 1 - ist) = iv;
                        pushed = true;
                        break;
                    }
                    lowl(iv) = std::min(lowl(iv), lowl(iw));
                }
                if (pushed) continue;
                ib(iv) = -1;
            }
            if (lowl(iv) >= numb(iv)) {
                // iv is the root of a component: pop it with everything above it.
                ++nblk;
                const std::int32_t first = placed + 1;
                std::int32_t stp = n + 1 - ist;
                for (; stp <= n; ++stp) {
                    const std::int32_t iw = stack(stp);
                    lowl(iw) = n + 1;
                    ++placed;
                    numb(iw) = placed;
                    if (iw == iv) break;
                }
                ist = n - stp;
                stack(nblk) = first;
                if (ist == 0) break;
            }
            const std::int32_t iw = iv;
            iv = prev(iv);
            lowl(iv) = std::min(lowl(iv), lowl(iw));
        }
    }
    for (std::int32_t i = 1; i <= n; ++i) ib(numb(i)) = i;
}

}  // namespace linear
