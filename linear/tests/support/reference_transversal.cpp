#include "linear/tests/support/reference_transversal.hpp"

#include "linear/vec1.hpp"

namespace linear::testing {

TransversalLists analysisLists(const Triplets& t)
{
    TransversalLists l;
    std::vector<std::vector<std::int32_t>> cols(static_cast<std::size_t>(t.n) + 1);
    for (std::size_t k = t.row.size(); k-- > 0;) cols[static_cast<std::size_t>(t.col[k])].push_back(t.row[k]);
    for (std::int32_t j = 1; j <= t.n; ++j) {
        const auto& c = cols[static_cast<std::size_t>(j)];
        l.ip.push_back(static_cast<std::int32_t>(l.icn.size()) + 1);
        l.len.push_back(static_cast<std::int32_t>(c.size()));
        l.icn.insert(l.icn.end(), c.begin(), c.end());
    }
    return l;
}

// Depth-first search for an augmenting path from each row in turn, with a
// cheap look-ahead for a free column first.  The look-ahead pointers are
// never reset (a column once matched stays matched) and the visit marks use
// the root's number, so neither needs clearing between roots.
void mc21bReference(std::int32_t n, const std::int32_t* icnData, std::int64_t licn,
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

}  // namespace linear::testing
