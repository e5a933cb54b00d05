#include "linear/transversal.hpp"

#include <algorithm>

#include "linear/vec1.hpp"

namespace linear {

namespace {
Mc21bRoutine& mc21bSeam()
{
    static Mc21bRoutine routine = nullptr;
    return routine;
}
}  // namespace

void setMc21bForTesting(Mc21bRoutine routine) { mc21bSeam() = routine; }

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
// never reset (a column once matched stays matched) and the visit marks use
// the root's number, so neither needs clearing between roots.
void mc21b(std::int32_t n, const std::int32_t* icnData, std::int64_t licn,
           const std::int32_t* ipData, const std::int32_t* lenrData, std::int32_t* rowpermData,
           std::int32_t& ndiag, std::int32_t* prData, std::int32_t* arpData,
           std::int32_t* cvData, std::int32_t* outData)
{
    ndiag = 0;
    if (n <= 0) return;
    const Vec1<const std::int32_t> icn(icnData, licn > 0 ? licn : kMaxInt32);
    const Vec1<const std::int32_t> ip(ipData, n), lenr(lenrData, n);
    const Vec1<std::int32_t> iperm(rowpermData, n), pr(prData, n), arp(arpData, n), cv(cvData, n),
        out(outData, n);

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
    if (ndiag == n) return;

    // Complete the permutation: the unmatched positions take the unmatched
    // rows, both in increasing order.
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
