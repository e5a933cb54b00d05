// A maximum transversal (mc21a) and the block triangular form (mc13d) of a
// square sparse pattern.  The pattern of an order-N matrix is N lists: list
// i holds its column indices in icn(ip(i)) .. icn(ip(i)+lenr(i)-1), all in
// 1..N (not checked).  All indices are 1-based.
#pragma once

#include <cstdint>

namespace linear {

// Finds rowperm, a row permutation that puts as many entries as possible on
// the diagonal: rowperm(i) is the original row placed at position i.  ndiag
// is the structural rank; when it is below N the permutation is completed by
// giving the unmatched positions the unmatched rows, both in increasing
// order.  iw: 4N integers of work.  licn is not used.
void mc21a(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* rowperm, std::int32_t& ndiag,
           std::int32_t* iw);
// The kernel, with the work split: pr (path predecessor), arp (look-ahead
// pointer), cv (visit mark), out (scan pointer), N each.
void mc21b(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* rowperm, std::int32_t& ndiag,
           std::int32_t* pr, std::int32_t* arp, std::int32_t* cv, std::int32_t* out);
// The plain search mc21b runs when the memory for its row records cannot be
// had: the same arguments and the same permutation and rank, in the work
// arrays alone and more slowly.  The tests and the benchmark hold mc21b to it.
void mc21bPlain(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
                const std::int32_t* lenr, std::int32_t* rowperm, std::int32_t& ndiag, std::int32_t* pr,
                std::int32_t* arp, std::int32_t* cv, std::int32_t* out);

// Test seam: a routine with mc21b's arguments that mc21a calls in its
// place (nullptr: mc21b itself), so that a whole analysis can be run on the
// plain search and compared.
using Mc21bRoutine = void (*)(std::int32_t, const std::int32_t*, std::int64_t, const std::int32_t*,
                              const std::int32_t*, std::int32_t*, std::int32_t&, std::int32_t*, std::int32_t*,
                              std::int32_t*, std::int32_t*);
void setMc21bForTesting(Mc21bRoutine routine);

// Brings a matrix with a zero-free diagonal to block lower triangular form
// by a symmetric permutation: neword(k) is the original index at position
// k; blkstart(k) the position of the first row of block k; nblk blocks.
// The blocks are the strongly connected components, in the order they are
// completed.  iw: 3N integers of work.  licn is not used.
void mc13d(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* neword, std::int32_t* blkstart,
           std::int32_t& nblk, std::int32_t* iw);
// The kernel: lowl (lowest stack number reachable), numb (node number),
// prev (predecessor on the path), N each.
void mc13e(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* neword, std::int32_t* blkstart,
           std::int32_t& nblk, std::int32_t* lowl, std::int32_t* numb, std::int32_t* prev);

}  // namespace linear
