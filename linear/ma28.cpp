#include "linear/ma28.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "linear/transversal.hpp"
#include "linear/vec1.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

Ma28Blocks& ma28blocks()
{
    static Ma28Blocks blocks;
    return blocks;
}

namespace {
const bool ma28Registered = services::registerReset([] { ma28blocks() = Ma28Blocks{}; });

constexpr RoutineTrace kMa28a{"MA28AX"};
constexpr RoutineTrace kMa30a{"MA30AX"};
constexpr RoutineTrace kMc23a{"MC23AX"};
constexpr RoutineTrace kMa28b{"MA28BX"};
constexpr RoutineTrace kMa28d{"MA28DX"};
constexpr RoutineTrace kMa30b{"MA30BX"};

// A 79-character line: `lead` blanks, then the pieces.
std::string line79(std::size_t lead, const std::string& text)
{
    std::string s = services::blanks(lead) + text;
    s.resize(79, ' ');
    return s;
}

// The numbers of these lines are sizes and places the reader acts on: all
// their digits are kept when the field is too narrow.
std::string rjust(std::int64_t v, int width)
{
    return services::rightJustified(v, width, services::Overflow::widen);
}

bool printLine(const RoutineTrace& t, const std::string& line, ErrMsg& err)
{
    services::zvto1("%t", line, 0, err);
    return !t.failed(err);
}

// The MA28A error exit: the prefix in the 36 leading blanks.
bool ma28Exit(const std::string& text, ErrMsg& err)
{
    std::string line = line79(36, text);
    const std::string prefix = services::padded(" Error return from MA28A because", 36);
    line.replace(0, 36, prefix);
    return printLine(kMa28a, line, err);
}

}  // namespace

void bdma28()
{
    Ma28Blocks& b = ma28blocks();
    b.lp28 = 6;
    b.mp28 = 6;
    b.lblock = true;
    b.grow = true;
    b.eps28 = 1.0e-4f;
    b.abort1 = b.abort2 = true;
    b.tol28 = 0.0f;
    b.cgce = 0.5f;
    b.maxit = 16;
    b.nsrch28 = 32768;
    b.istart = 0;
    b.lbig28 = true;
}

void bdma30()
{
    Ma28Blocks& b = ma28blocks();
    b.lp30 = 6;
    b.abort1_30 = b.abort2_30 = b.abort3 = true;
    b.eps30 = 1.0e-4f;
    b.tol30 = 0.0f;
    b.big30 = 0.0f;
    b.nsrch30 = 32768;
    b.lbig30 = true;
}

void bdmc23()
{
    Ma28Blocks& b = ma28blocks();
    b.lp23 = 6;
    b.abort23 = false;
}

// ---- growth estimate and off-diagonal permutation ----

void mc24a(std::int32_t n, const std::int32_t* /*icn*/, const float* aData, std::int32_t licn,
           const std::int32_t* lenrData, const std::int32_t* lenrlData, float* wData)
{
    const Vec1<float> w(wData, std::max(n, 1));
    if (n <= 0) {
        return;
    }
    const Vec1<const float> a(aData, licn);
    const Vec1<const std::int32_t> lenr(lenrData, n), lenrl(lenrlData, n);
    float amaxl = 0.0f, amaxu = 0.0f;
    std::int64_t j = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        float suml = 0.0f;
        for (std::int32_t k = 0; k < lenrl(i); ++k) suml += std::fabs(a(j + k));
        amaxl = std::max(amaxl, suml);
        for (std::int32_t k = lenrl(i) + 1; k < lenr(i); ++k) amaxu = std::max(amaxu, std::fabs(a(j + k)));
        j += lenr(i);
    }
    w(1) = amaxl * amaxu;
}

void mc22a(std::int32_t n, std::int32_t* icnData, float* aData, std::int32_t nz, std::int32_t* lenrowData,
           const std::int32_t* ipData, const std::int32_t* iqData, std::int32_t* iwData, std::int32_t* iw1Data)
{
    if (nz <= 0 || n <= 0) return;
    const Vec1<std::int32_t> icn(icnData, nz), lenrow(lenrowData, n), iw(iwData, 2LL * n), iw1(iw1Data, nz);
    const Vec1<float> a(aData, nz);
    const Vec1<const std::int32_t> ip(ipData, n), iq(iqData, n);
    // iw(1..N): the old start of each row; iw(N+1..2N): the position of each
    // column in iq.
    std::int32_t start = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        iw(i) = start;
        start += lenrow(i);
    }
    for (std::int32_t i = 1; i <= n; ++i) iw(n + iq(i)) = i;
    // The destination of every entry, rows taken in the order of ip.
    std::int32_t to = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t old = std::abs(ip(i));
        for (std::int32_t k = 0; k < lenrow(old); ++k) iw1(iw(old) + k) = to++;
    }
    // Follow the cycles of the permutation: each entry moves once.
    for (std::int32_t k = 1; k <= nz; ++k) {
        if (iw1(k) <= 0) continue;
        float value = a(k);
        std::int32_t col = icn(k);
        std::int32_t dest = iw1(k);
        iw1(k) = -iw1(k);
        while (dest != k) {
            const float v2 = a(dest);
            const std::int32_t c2 = icn(dest);
            const std::int32_t d2 = iw1(dest);
            a(dest) = value;
            icn(dest) = col;
            iw1(dest) = -d2;
            value = v2;
            col = c2;
            dest = d2;
        }
        a(k) = value;
        icn(k) = col;
    }
    for (std::int32_t k = 1; k <= nz; ++k) icn(k) = iw(n + icn(k));
    // The row lengths in the new order.
    for (std::int32_t i = 1; i <= n; ++i) iw(i) = lenrow(std::abs(ip(i)));
    for (std::int32_t i = 1; i <= n; ++i) lenrow(i) = iw(i);
}

// ---- analyse and factorise ----

namespace {

struct Entry {
    std::int32_t col;
    float val;
};

// Count lists: items (rows or columns) linked by their count.
class CountLists {
public:
    void init(std::int32_t n)
    {
        head_.assign(static_cast<std::size_t>(n) + 2, 0);
        next_.assign(static_cast<std::size_t>(n) + 1, 0);
        prev_.assign(static_cast<std::size_t>(n) + 1, 0);
        count_.assign(static_cast<std::size_t>(n) + 1, -1);
    }
    void insert(std::int32_t item, std::int32_t count)
    {
        count_[item] = count;
        const std::int32_t h = head_[static_cast<std::size_t>(count)];
        next_[item] = h;
        prev_[item] = 0;
        if (h != 0) prev_[h] = item;
        head_[static_cast<std::size_t>(count)] = item;
    }
    void remove(std::int32_t item)
    {
        const std::int32_t c = count_[item];
        if (c < 0) return;
        if (prev_[item] != 0) next_[prev_[item]] = next_[item];
        else head_[static_cast<std::size_t>(c)] = next_[item];
        if (next_[item] != 0) prev_[next_[item]] = prev_[item];
        count_[item] = -1;
    }
    std::int32_t head(std::int32_t count) const { return head_[static_cast<std::size_t>(count)]; }
    std::int32_t next(std::int32_t item) const { return next_[item]; }

private:
    std::vector<std::int32_t> head_, next_, prev_, count_;
};

// One factor row of a block, in block-local numbering.
struct FactorRow {
    std::vector<Entry> l;   // columns: the pivot step, increasing
    float pivot = 0.0f;
    std::vector<Entry> u;   // columns: block-local, renumbered at the end
};

// The factorisation of one diagonal block by Markowitz pivoting with a
// row-wise threshold.  rows: the block's rows, columns local.  On return
// rowOrder(s) and colOrder(s) are the local row and column pivoted at step s.
struct BlockResult {
    std::int32_t failStage = 0;   // 0: no failure
    std::int32_t iflag = 0;       // -1 structurally, -2 numerically singular
    std::int64_t peakActive = 0;
};

class BlockFactor {
public:
    BlockFactor(std::int32_t nb, float u, std::int32_t nsrch, std::int32_t nTotal, bool lbig, float& big)
        : nb_(nb), u_(u), nsrch_(nsrch), nTotal_(nTotal), lbig_(lbig), big_(big)
    {
    }

    std::vector<std::vector<Entry>> rows;
    std::vector<FactorRow> factors;      // by step
    std::vector<std::int32_t> rowOrder, colOrder, colStep;

    // The active entries after each step go to `active`, so that the caller
    // can model the room; returns the outcome.
    BlockResult run(const std::function<void(std::int32_t stage, std::int64_t activeNow, std::int64_t factorNow)>& step)
    {
        BlockResult r;
        cols_.assign(static_cast<std::size_t>(nb_) + 1, {});
        for (std::int32_t i = 1; i <= nb_; ++i)
            for (const Entry& e : rows[i]) cols_[e.col].push_back(i);
        rl_.init(nb_);
        cl_.init(nb_);
        rowDone_.assign(static_cast<std::size_t>(nb_) + 1, 0);
        colDone_.assign(static_cast<std::size_t>(nb_) + 1, 0);
        colStep.assign(static_cast<std::size_t>(nb_) + 1, 0);
        where_.assign(static_cast<std::size_t>(nb_) + 1, -1);
        lparts_.assign(static_cast<std::size_t>(nb_) + 1, {});
        std::int64_t active = 0;
        for (std::int32_t i = 1; i <= nb_; ++i) {
            rl_.insert(i, static_cast<std::int32_t>(rows[i].size()));
            active += static_cast<std::int64_t>(rows[i].size());
        }
        for (std::int32_t j = 1; j <= nb_; ++j) cl_.insert(j, static_cast<std::int32_t>(cols_[j].size()));
        r.peakActive = active;
        std::int64_t factorEntries = 0;
        for (std::int32_t s = 1; s <= nb_; ++s) {
            std::int32_t p = 0, q = 0;
            search(true, p, q);
            if (p == 0) search(false, p, q);
            if (p == 0) {
                r.failStage = s;
                r.iflag = -1;
                return r;
            }
            float piv = 0.0f;
            for (const Entry& e : rows[p])
                if (e.col == q) piv = e.val;
            if (piv == 0.0f) {
                r.failStage = s;
                r.iflag = -2;
                return r;
            }
            active += eliminate(s, p, q, piv);
            factorEntries += static_cast<std::int64_t>(factors.back().l.size() + factors.back().u.size()) + 1;
            r.peakActive = std::max(r.peakActive, active);
            step(s, active, factorEntries);
        }
        return r;
    }

private:
    float rowMax(std::int32_t i) const
    {
        float m = 0.0f;
        for (const Entry& e : rows[i]) m = std::max(m, std::fabs(e.val));
        return m;
    }

    // The Markowitz search; p = 0 when nothing was found.
    void search(bool threshold, std::int32_t& p, std::int32_t& q) const
    {
        const std::int32_t n = nTotal_;
        const std::int32_t msrch = threshold ? nsrch_ : nb_;
        float best = static_cast<float>(nb_) * static_cast<float>(nb_);
        float bestRatio = -1.0f;
        std::int32_t searched = 0;
        p = q = 0;
        for (std::int32_t k = 1; k <= nb_; ++k) {
            const float km1 = static_cast<float>(k - 1);
            if (p != 0 && best <= km1 * km1) return;
            for (std::int32_t i = rl_.head(k); i != 0 && searched < msrch; i = rl_.next(i)) {
                ++searched;
                const float rmax = rowMax(i);
                const float thr = u_ * rmax;
                for (const Entry& e : rows[i]) {
                    const float mag = std::fabs(e.val);
                    if (threshold && !(mag > thr)) continue;
                    const float cost = km1 * static_cast<float>(static_cast<std::int32_t>(cols_[e.col].size()) - 1);
                    const float ratio = rmax > 0.0f ? mag / rmax : 0.0f;
                    if (p == 0 || cost < best || (cost == best && nsrch_ <= n + 1 && ratio > bestRatio)) {
                        best = cost;
                        bestRatio = ratio;
                        p = i;
                        q = e.col;
                    }
                }
                if (msrch > n + 1 && p != 0 && best <= km1 * km1) return;
            }
            if (p != 0 && best <= static_cast<float>(k) * km1) continue;
            if (threshold && msrch <= n) continue;
            for (std::int32_t j = cl_.head(k); j != 0; j = cl_.next(j)) {
                for (std::int32_t i : cols_[j]) {
                    const float cost = static_cast<float>(static_cast<std::int32_t>(rows[i].size()) - 1) * km1;
                    if (p != 0 && !(cost < best)) continue;
                    const float rmax = rowMax(i);
                    float mag = 0.0f;
                    for (const Entry& e : rows[i])
                        if (e.col == j) mag = std::fabs(e.val);
                    if (threshold && !(mag > u_ * rmax)) continue;
                    best = cost;
                    bestRatio = rmax > 0.0f ? mag / rmax : 0.0f;
                    p = i;
                    q = j;
                }
                if (p != 0 && best <= static_cast<float>(k) * km1) break;
            }
        }
    }

    static void dropFrom(std::vector<std::int32_t>& list, std::int32_t item)
    {
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k] == item) {
                list[k] = list.back();
                list.pop_back();
                return;
            }
        }
    }

    // Eliminates with pivot (p, q) at step s; returns the change of the
    // number of active entries.
    std::int64_t eliminate(std::int32_t s, std::int32_t p, std::int32_t q, float piv)
    {
        std::int64_t change = -static_cast<std::int64_t>(rows[p].size());
        rl_.remove(p);
        cl_.remove(q);
        rowDone_[p] = 1;
        colDone_[q] = 1;
        colStep[q] = s;
        rowOrder.push_back(p);
        colOrder.push_back(q);
        std::vector<Entry> prow = std::move(rows[p]);
        rows[p].clear();
        for (const Entry& e : prow) {
            if (e.col != q) cl_.remove(e.col);
            dropFrom(cols_[e.col], p);
        }
        std::vector<std::int32_t> touched = cols_[q];
        cols_[q].clear();
        for (std::int32_t r : touched) {
            rl_.remove(r);
            std::vector<Entry>& row = rows[r];
            for (std::size_t k = 0; k < row.size(); ++k) where_[row[k].col] = static_cast<std::int32_t>(k);
            const float arq = row[static_cast<std::size_t>(where_[q])].val;
            const float mult = -arq / piv;
            if (lbig_) big_ = std::max(big_, std::fabs(mult));
            lparts_[r].push_back({s, mult});
            for (const Entry& e : prow) {
                if (e.col == q) continue;
                const std::int32_t at = where_[e.col];
                if (at >= 0) {
                    float& v = row[static_cast<std::size_t>(at)].val;
                    v += mult * e.val;
                    if (lbig_) big_ = std::max(big_, std::fabs(v));
                } else {
                    row.push_back({e.col, mult * e.val});
                    cols_[e.col].push_back(r);
                    where_[e.col] = static_cast<std::int32_t>(row.size() - 1);
                    ++change;
                }
            }
            // Take the pivot column's entry out of the row.
            const std::size_t at = static_cast<std::size_t>(where_[q]);
            for (const Entry& e : row) where_[e.col] = -1;
            row[at] = row.back();
            row.pop_back();
            --change;
            rl_.insert(r, static_cast<std::int32_t>(row.size()));
        }
        for (const Entry& e : prow)
            if (e.col != q) cl_.insert(e.col, static_cast<std::int32_t>(cols_[e.col].size()));
        FactorRow f;
        f.l = std::move(lparts_[p]);
        f.pivot = piv;
        for (const Entry& e : prow)
            if (e.col != q) f.u.push_back(e);
        factors.push_back(std::move(f));
        return change;
    }

    std::int32_t nb_;
    float u_;
    std::int32_t nsrch_, nTotal_;
    bool lbig_;
    float& big_;
    std::vector<std::vector<std::int32_t>> cols_;
    std::vector<std::vector<Entry>> lparts_;
    CountLists rl_, cl_;
    std::vector<char> rowDone_, colDone_;
    std::vector<std::int32_t> where_;
};

std::string stageLine(std::int32_t stage, std::int32_t block, std::int32_t first, std::int32_t last)
{
    return line79(0, " AT STAGE " + rjust(stage, 5) + " IN BLOCK " + rjust(block, 5) + " WITH FIRST ROW " +
                         rjust(first, 5) + " AND LAST ROW " + rjust(last, 5));
}

// The analysis proper, past the argument checks; works on the entries
// given row by row (rowStart, N + 1 entries; cols and vals).
void analyse(std::int32_t n, std::int32_t nz, float* aData, std::int32_t licn, std::int32_t lirn,
             std::int32_t* icnData, float u, std::int32_t* ikeepData, std::int32_t* iwData,
             const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& cols,
             const std::vector<float>& vals, std::int32_t& iflag, ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    const Vec1<float> a(aData, licn);
    const Vec1<std::int32_t> icn(icnData, licn), ikeep(ikeepData, 5LL * n), iw(iwData, 8LL * n);
    auto lenr = [&](std::int32_t i) -> std::int32_t& { return ikeep(i); };
    auto ip = [&](std::int32_t i) -> std::int32_t& { return ikeep(n + i); };
    auto iq = [&](std::int32_t i) -> std::int32_t& { return ikeep(2LL * n + i); };
    auto lenrl = [&](std::int32_t i) -> std::int32_t& { return ikeep(3LL * n + i); };
    auto lenoff = [&](std::int32_t i) -> std::int32_t& { return ikeep(4LL * n + i); };

    // Block triangular form: a transversal, then the strong components.
    std::vector<std::int32_t> starts(static_cast<std::size_t>(n)), lens(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        starts[static_cast<std::size_t>(i - 1)] = rowStart[static_cast<std::size_t>(i)];
        lens[static_cast<std::size_t>(i - 1)] = rowStart[static_cast<std::size_t>(i + 1)] - rowStart[static_cast<std::size_t>(i)];
    }
    std::vector<std::int32_t> rowperm(static_cast<std::size_t>(n)), work(4 * static_cast<std::size_t>(n));
    std::int32_t ndiag = 0;
    mc21a(n, cols.data(), static_cast<std::int64_t>(cols.size()), starts.data(), lens.data(), rowperm.data(),
          ndiag, work.data());
    b.numnz = ndiag;
    if (ndiag < n) {
        std::string line = line79(31, " MATRIX IS STRUCTURALLY SINGULAR, RANK = " + rjust(ndiag, 6));
        line.replace(0, 30, "Error return from MC23A since ");
        if (!printLine(kMc23a, line, err)) return;
        iflag = -1;
        b.idisp[0] = -1;
        if (!ma28Exit("ERROR RETURN FROM MC23A/AD", err)) return;
        return;
    }
    std::vector<std::int32_t> pstart(static_cast<std::size_t>(n)), plen(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t r = rowperm[static_cast<std::size_t>(i)] - 1;
        pstart[static_cast<std::size_t>(i)] = starts[static_cast<std::size_t>(r)];
        plen[static_cast<std::size_t>(i)] = lens[static_cast<std::size_t>(r)];
    }
    std::vector<std::int32_t> neword(static_cast<std::size_t>(n)), blkstart(static_cast<std::size_t>(n) + 1);
    std::int32_t nblk = 0;
    mc13d(n, cols.data(), static_cast<std::int64_t>(cols.size()), pstart.data(), plen.data(), neword.data(),
          blkstart.data(), nblk, work.data());
    b.num = nblk;
    // Position k of the block form: input row R[k], input column C[k].
    std::vector<std::int32_t> R(static_cast<std::size_t>(n) + 1), C(static_cast<std::size_t>(n) + 1),
        posOfCol(static_cast<std::size_t>(n) + 1), blockOf(static_cast<std::size_t>(n) + 1);
    std::vector<std::int32_t> bstart(static_cast<std::size_t>(nblk) + 2);
    if (nblk <= 1) {
        for (std::int32_t k = 1; k <= n; ++k) R[k] = C[k] = k;
        bstart[1] = 1;
        bstart[2] = n + 1;
        nblk = 1;
    } else {
        for (std::int32_t k = 1; k <= n; ++k) {
            C[k] = neword[static_cast<std::size_t>(k - 1)];
            R[k] = rowperm[static_cast<std::size_t>(C[k] - 1)];
        }
        for (std::int32_t k = 1; k <= nblk; ++k) bstart[k] = blkstart[static_cast<std::size_t>(k - 1)];
        bstart[static_cast<std::size_t>(nblk) + 1] = n + 1;
    }
    for (std::int32_t k = 1; k <= n; ++k) posOfCol[C[k]] = k;
    for (std::int32_t k = 1; k <= nblk; ++k)
        for (std::int32_t i = bstart[k]; i < bstart[k + 1]; ++i) blockOf[i] = k;
    b.large = 0;
    for (std::int32_t k = 1; k <= nblk; ++k) b.large = std::max(b.large, bstart[k + 1] - bstart[k]);

    // Off-diagonal entries to the front, rows in block order; the diagonal
    // blocks' entries to the work lists.
    std::int32_t noff = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t r = R[k];
        std::int32_t off = 0;
        for (std::int32_t e = rowStart[r]; e < rowStart[r + 1]; ++e) {
            const std::int32_t pc = posOfCol[cols[e - 1]];
            if (blockOf[pc] != blockOf[k]) {
                ++noff;
                a(noff) = vals[e - 1];
                icn(noff) = cols[e - 1];
                ++off;
            }
        }
        iw(k) = off;   // off-diagonal count, block order
    }
    const std::int32_t idisp1 = noff + 1;
    b.idisp[0] = idisp1;

    // Block statistics (not for N = 1): of equal largest blocks the first
    // stays recorded.
    if (n > 1) {
        b.pqma28a = {0, -1, 0, -1};
        std::int32_t total = 0;
        for (std::int32_t k = 1; k <= nblk; ++k) {
            std::int32_t entries = 0;
            for (std::int32_t i = bstart[k]; i < bstart[k + 1]; ++i)
                for (std::int32_t e = rowStart[R[i]]; e < rowStart[R[i] + 1]; ++e)
                    if (blockOf[posOfCol[cols[e - 1]]] == k) ++entries;
            total += entries;
            if (bstart[k + 1] - bstart[k] > b.pqma28a[0]) {
                b.pqma28a[0] = bstart[k + 1] - bstart[k];
                b.pqma28a[1] = entries;
                b.pqma28a[3] = k;
            }
        }
        b.pqma28a[2] = total;
    }

    // Factorise block by block; the room is modelled on the in-place layout.
    b.irncp30 = b.icncp30 = 0;
    b.ndrop30 = 0;
    b.irank30 = n;
    const float uu = std::isnan(u) || u > 0.9999f ? 0.9999f : (u < 0.0f ? 0.0f : u);
    std::int64_t remaining = nz - noff;   // entries of blocks not yet factorised
    std::int64_t factorsMade = 0;
    std::int64_t minicn = static_cast<std::int64_t>(noff) + remaining, minirn = 0;
    std::int32_t firstFailBlock = 0, firstFailStage = 0, failFlag = 0;
    std::vector<FactorRow> allFactors;
    allFactors.reserve(static_cast<std::size_t>(n));
    std::vector<std::int32_t> finalRow(static_cast<std::size_t>(n) + 1), finalCol(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 1; k <= nblk; ++k) {
        const std::int32_t first = bstart[k], nb = bstart[k + 1] - first;
        BlockFactor bf(nb, uu, b.nsrch30, n, b.lbig30, b.big30);
        bf.rows.assign(static_cast<std::size_t>(nb) + 1, {});
        std::int64_t blockEntries = 0;
        for (std::int32_t i = first; i < first + nb; ++i) {
            for (std::int32_t e = rowStart[R[i]]; e < rowStart[R[i] + 1]; ++e) {
                const std::int32_t pc = posOfCol[cols[e - 1]];
                if (blockOf[pc] == k) bf.rows[i - first + 1].push_back({pc - first + 1, vals[e - 1]});
            }
            blockEntries += static_cast<std::int64_t>(bf.rows[i - first + 1].size());
        }
        if (nb > 1 && blockEntries > lirn && firstFailBlock == 0) {
            firstFailBlock = k;
            firstFailStage = 0;
            failFlag = -3;
        }
        const std::int64_t before = remaining;
        const BlockResult res = bf.run([&](std::int32_t stage, std::int64_t activeNow, std::int64_t factorNow) {
            minicn = std::max(minicn, noff + factorsMade + factorNow + (before - blockEntries) + activeNow);
            if (firstFailBlock == 0 && minicn > licn) {
                firstFailBlock = k;
                firstFailStage = stage;
                failFlag = -5;
            }
            if (firstFailBlock == 0 && nb > 1 && activeNow > lirn) {
                firstFailBlock = k;
                firstFailStage = stage;
                failFlag = -3;
            }
        });
        if (nb > 1) minirn = std::max(minirn, res.peakActive);
        if (res.iflag != 0) {
            b.irank30 = n - (nb - res.failStage + 1);
            const std::string which = res.iflag == -1 ? "STRUCTUR" : "NUMERICA";
            const std::string tail = res.iflag == -1 ? "ALLY SINGULAR" : "LLY SINGULAR";
            if (!printLine(kMa30a, line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS " + which + tail), err))
                return;
            iflag = res.iflag;
            b.idisp[1] = idisp1;
            b.minirn30 = static_cast<std::int32_t>(std::min<std::int64_t>(minirn, INT32_MAX));
            b.minicn30 = static_cast<std::int32_t>(std::min<std::int64_t>(minicn, INT32_MAX));
            return;
        }
        factorsMade += [&] {
            std::int64_t t = 0;
            for (const FactorRow& f : bf.factors) t += static_cast<std::int64_t>(f.l.size() + f.u.size()) + 1;
            return t;
        }();
        remaining -= blockEntries;
        // Local steps to pivot order; the U columns renumbered.
        for (std::int32_t s = 1; s <= nb; ++s) {
            finalRow[first + s - 1] = R[first + bf.rowOrder[static_cast<std::size_t>(s - 1)] - 1];
            finalCol[first + s - 1] = C[first + bf.colOrder[static_cast<std::size_t>(s - 1)] - 1];
        }
        for (FactorRow& f : bf.factors) {
            for (Entry& e : f.l) e.col += first - 1;
            for (Entry& e : f.u) e.col = bf.colStep[e.col] + first - 1;
            allFactors.push_back(std::move(f));
        }
    }
    b.minirn30 = static_cast<std::int32_t>(std::min<std::int64_t>(minirn, INT32_MAX));
    b.minicn30 = static_cast<std::int32_t>(std::min<std::int64_t>(minicn, INT32_MAX));
    if (firstFailBlock != 0) {
        const std::int32_t first = bstart[firstFailBlock], last = bstart[firstFailBlock + 1] - 1;
        if (failFlag == -5) {
            if (!printLine(kMa30a, line79(0, " LU DECOMPOSITION DESTROYED TO CREATE MORE SPACE"), err)) return;
            if (!printLine(kMa30a, line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE LICN NOT BIG ENOUGH"), err)) return;
        } else {
            if (!printLine(kMa30a, line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE LIRN NOT BIG ENOUGH"), err)) return;
        }
        if (!printLine(kMa30a, stageLine(firstFailStage, firstFailBlock, first, last), err)) return;
        if (firstFailStage == 0 &&
            !printLine(kMa30a, line79(0, " TO CONTINUE SET LIRN TO AT LEAST " + rjust(minirn, 8)), err))
            return;
        iflag = failFlag;
        b.idisp[1] = idisp1;
        return;
    }

    // The factors, row by row in pivot order.
    std::vector<std::int32_t> posInPivot(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) posInPivot[finalCol[i]] = i;
    std::int64_t at = idisp1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const FactorRow& f = allFactors[static_cast<std::size_t>(i - 1)];
        for (const Entry& e : f.l) {
            a(at) = e.val;
            icn(at) = e.col;
            ++at;
        }
        a(at) = f.pivot;
        icn(at) = i;
        ++at;
        for (const Entry& e : f.u) {
            a(at) = e.val;
            icn(at) = e.col;
            ++at;
        }
        lenrl(i) = static_cast<std::int32_t>(f.l.size());
        lenr(i) = static_cast<std::int32_t>(f.l.size() + f.u.size()) + 1;
    }
    b.idisp[1] = static_cast<std::int32_t>(at - 1);
    // Off-diagonal counts by pivot row, then the entries into pivot order.
    // The rows of the front part are in block order: position k held block
    // row k, whose input row is R[k].
    std::vector<std::int32_t> offOfRow(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 1; k <= n; ++k) offOfRow[R[k]] = iw(k);
    std::vector<std::int32_t> blockPos(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 1; k <= n; ++k) blockPos[R[k]] = k;
    for (std::int32_t i = 1; i <= n; ++i) {
        ip(i) = finalRow[i];
        iq(i) = finalCol[i];
    }
    if (nblk == 1) {
        for (std::int32_t i = 1; i <= n; ++i) lenoff(i) = 0;
        lenoff(1) = -1;
    } else {
        // mc22a takes the rows by their place in the front part: ip(i) ->
        // block-order position of pivot row i.
        std::vector<std::int32_t> order(static_cast<std::size_t>(n)), lenrow(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = blockPos[finalRow[i]];
        for (std::int32_t k = 1; k <= n; ++k) lenrow[static_cast<std::size_t>(k - 1)] = iw(k);
        std::vector<std::int32_t> w2(2 * static_cast<std::size_t>(n)), w1(static_cast<std::size_t>(std::max(noff, 1)));
        // Columns of the front part are input columns: their place in iq.
        std::vector<std::int32_t> iqv(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i) iqv[static_cast<std::size_t>(i - 1)] = finalCol[i];
        mc22a(n, icnData, aData, noff, lenrow.data(), order.data(), iqv.data(), w2.data(), w1.data());
        for (std::int32_t i = 1; i <= n; ++i) lenoff(i) = lenrow[static_cast<std::size_t>(i - 1)];
        // The last row of each block is marked, except row N.
        for (std::int32_t k = 1; k < nblk; ++k) ip(bstart[k + 1] - 1) = -ip(bstart[k + 1] - 1);
    }
    (void)posInPivot;
}

}  // namespace

void ma28ax(std::int32_t n, std::int32_t nz, float* aData, std::int32_t licn, std::int32_t* irnData,
            std::int32_t lirn, std::int32_t* icnData, float u, std::int32_t* ikeepData, std::int32_t* iwData,
            float* wData, std::int32_t& iflag, ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    iflag = 0;
    b.abort1_30 = b.abort1;
    b.abort2_30 = b.abort2;
    b.abort23 = b.abort1;
    b.lp23 = b.lp28;
    b.lp30 = b.lp28;
    b.tol30 = b.tol28;
    b.lbig30 = b.lbig28;
    b.nsrch30 = b.nsrch28;
    const float ucopy = u;

    struct Check {
        bool bad;
        std::int32_t flag;
        const char* text;
        std::int32_t value;
    };
    for (const Check c : {Check{n <= 0, -8, "N OUT OF RANGE = ", n}, Check{nz <= 0, -9, "NZ NON POSITIVE = ", nz},
                          Check{licn < nz, -10, "LICN TOO SMALL = ", licn},
                          Check{lirn < nz, -11, "LIRN TOO SMALL = ", lirn}}) {
        if (!c.bad) continue;
        iflag = c.flag;
        (void)ma28Exit(c.text + rjust(c.value, 10), err);
        return;
    }
    const Vec1<float> a(aData, licn);
    const Vec1<std::int32_t> irn(irnData, lirn), icn(icnData, licn);
    for (std::int32_t k = 1; k <= nz; ++k) {
        if (irn(k) >= 1 && irn(k) <= n && icn(k) >= 1 && icn(k) <= n) continue;
        if (iflag == 0) {
            services::zvto1(R"(\n Error return from MA28A because indices %s\n)", "found out of range.", 0, err);
            if (kMa28a.failed(err)) return;
        }
        services::zvtog("t", 0, R"( Element number %i with value %r is out of range with)", R"(\x)", R"(\x)", " ", " ",
                        " ", k, 0, a(k), 0.0f, err);
        if (kMa28a.failed(err)) return;
        services::zvto2i(R"(  indices %i and %i.)", R"(\x)", irn(k), icn(k), err);
        if (kMa28a.failed(err)) return;
        iflag = -12;
    }
    if (iflag < 0) return;

    // The work arrays are had before the sort, so that a lack of memory is
    // reported before the caller's arrays are reordered.
    std::vector<std::int32_t> rowStart, cols, seen, offset, newStart;
    std::vector<float> vals;
    if (!services::tryAllocate(rowStart, std::int64_t{n} + 2, 0) || !services::tryAllocate(cols, nz, 0) ||
        !services::tryAllocate(vals, nz, 0.0f) || !services::tryAllocate(seen, std::int64_t{n} + 1, 0) ||
        !services::tryAllocate(offset, std::int64_t{n} + 1, 0) ||
        !services::tryAllocate(newStart, std::int64_t{n} + 2, 1))
        return kMa28a.noMemory(err);
    // Row order by the in-place sort shared with the Equations file (rows
    // as its key, columns moving with the values; IW column 1 receives
    // the row starts), then duplicates summed into their first
    // occurrence.
    auxfiles::mc20a<float>(n, nz, std::span<float>(aData, static_cast<std::size_t>(nz)),
                           std::span<std::int32_t>(icnData, static_cast<std::size_t>(nz)),
                           std::span<std::int32_t>(iwData, static_cast<std::size_t>(n)),
                           std::span<std::int32_t>(irnData, static_cast<std::size_t>(nz)), 0);
    for (std::int32_t i = 1; i <= n; ++i) rowStart[static_cast<std::size_t>(i)] = iwData[i - 1];
    rowStart[static_cast<std::size_t>(n) + 1] = nz + 1;
    std::copy(icnData, icnData + nz, cols.begin());
    std::copy(aData, aData + nz, vals.begin());
    std::int32_t move = 0, out = 0;
    b.themax = 0.0f;
    for (std::int32_t i = 1; i <= n; ++i) {
        newStart[static_cast<std::size_t>(i)] = out + 1;
        for (std::int32_t e = rowStart[static_cast<std::size_t>(i)]; e < rowStart[static_cast<std::size_t>(i) + 1]; ++e) {
            const std::int32_t j = cols[static_cast<std::size_t>(e - 1)];
            const float v = vals[static_cast<std::size_t>(e - 1)];
            if (seen[static_cast<std::size_t>(j)] == i) {
                float& first = vals[static_cast<std::size_t>(offset[static_cast<std::size_t>(j)] - 1)];
                first += v;
                ++move;
                services::zvtog("t", 0, R"(\n Duplicate element in position %i, %i )", R"(with value %r.)", R"(\x)", " ",
                                " ", " ", i, j, v, 0.0f, err);
                if (kMa28a.failed(err)) return;
                b.themax = std::max(b.themax, std::fabs(first));
                continue;
            }
            seen[static_cast<std::size_t>(j)] = i;
            ++out;
            cols[static_cast<std::size_t>(out - 1)] = j;
            vals[static_cast<std::size_t>(out - 1)] = v;
            offset[static_cast<std::size_t>(j)] = out;
            b.themax = std::max(b.themax, std::fabs(v));
        }
    }
    newStart[static_cast<std::size_t>(n) + 1] = out + 1;
    cols.resize(static_cast<std::size_t>(out));
    vals.resize(static_cast<std::size_t>(out));
    // The elimination's row and column lists still grow entry by entry;
    // until they too are had through tryAllocate, a lack of memory there is
    // caught here and reported the same way.
    try {
        const Vec1<std::int32_t> ikeep(ikeepData, 5LL * n);
        for (std::int32_t i = 1; i <= n; ++i) ikeep(i) = newStart[static_cast<std::size_t>(i) + 1] - newStart[static_cast<std::size_t>(i)];
        if (b.lbig28) b.big30 = b.themax;
        analyse(n, out, aData, licn, lirn, icnData, ucopy, ikeepData, iwData, newStart, cols, vals, iflag, err);
        if (err.isError()) return kMa28a.trace();
        b.minirn28 = std::max(nz, b.minirn30);
        b.minicn28 = std::max(nz, b.minicn30);
        b.irncp28 = b.irncp30;
        b.icncp28 = b.icncp30;
        b.irank28 = b.irank30;
        b.ndrop28 = b.ndrop30;
        if (b.lbig28) b.big28 = b.big30;
        if (iflag < 0) {
            if (b.idisp[0] <= 0) return;   // the MC23A line and exit were printed
            (void)ma28Exit("ERROR RETURN FROM MA30A/AD", err);
            return;
        }
        if (b.grow) {
            const std::int32_t from = b.idisp[0];
            mc24a(n, icnData + (from - 1), aData + (from - 1), licn - from + 1, ikeepData, ikeepData + 3LL * n, wData);
            const Vec1<float> w(wData, n);
            w(1) += b.themax;
            if (n > 1) w(2) = b.themax;
        }
        if (move > 0 && iflag >= 0) iflag = -14;
    } catch (const std::bad_alloc&) {
        return kMa28a.noMemory(err);
    }
}

// ---- refactorise ----

void ma28dx(std::int32_t n, float* aData, std::int32_t licn, const std::int32_t* ivectData,
            const std::int32_t* jvectData, std::int32_t nz, std::int32_t* icnData, const std::int32_t* lenrData,
            const std::int32_t* lenrlData, const std::int32_t* lenoffData, const std::int32_t* ipData,
            const std::int32_t* iqData, std::int32_t* iw1Data, std::int32_t* iwData, float& w1, std::int32_t& iflag,
            ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    const Vec1<float> a(aData, licn);
    const Vec1<std::int32_t> icn(icnData, licn), iw1(iw1Data, 3LL * n), iw(iwData, 2LL * n);
    const Vec1<const std::int32_t> ivect(ivectData, nz), jvect(jvectData, nz), lenr(lenrData, n),
        lenrl(lenrlData, n), lenoff(lenoffData, n), ip(ipData, n), iq(iqData, n);
    // Inverse permutations, block of each row, starts of the two parts.
    std::int32_t block = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        iw1(std::abs(ip(i))) = i;
        iw1(n + std::abs(iq(i))) = i;
        iw1(2LL * n + i) = block;
        if (ip(i) < 0) ++block;
    }
    std::int32_t off = 1, diag = b.idisp[0];
    for (std::int32_t i = 1; i <= n; ++i) {
        if (lenoff(1) >= 0) {
            iw(i) = off;
            off += lenoff(i);
        }
        iw(n + i) = diag;
        diag += lenr(i);
    }
    const std::int32_t last = b.idisp[1];
    std::vector<float> vals;
    std::vector<char> filled;
    if (!services::tryAllocate(vals, nz) || !services::tryAllocate(filled, std::max(last, 0), char{0}))
        return kMa28d.noMemory(err);
    for (std::int32_t k = 1; k <= nz; ++k) vals[static_cast<std::size_t>(k - 1)] = a(k);
    for (std::int32_t k = 1; k <= last; ++k) a(k) = 0.0f;
    for (std::int32_t k = 1; k <= nz; ++k) {
        const float v = vals[static_cast<std::size_t>(k - 1)];
        const std::int32_t r = ivect(k), c = jvect(k);
        if (r < 1 || r > n || c < 1 || c > n) {
            services::zvtog("t", 0, R"(\n Element %i with value %r has)", R"(\x)", R"(\x)", " ", " ", " ", k, 0, v,
                            0.0f, err);
            if (kMa28d.failed(err)) return;
            services::zvto2i(R"(  indices %i, %i which are out of range.)", R"(\x)", r, c, err);
            if (kMa28d.failed(err)) return;
            iflag = -12;
            return;
        }
        const std::int32_t pr = iw1(r), pc = iw1(n + c);
        const std::int32_t br = iw1(2LL * n + pr), bc = iw1(2LL * n + pc);
        std::int32_t found = 0;
        if (bc > br) {
            services::zvto2i(R"(\n (Is nonzero %i, %i in zero off-diagonal block.))", R"(\x)", r, c, err);
            if (kMa28d.failed(err)) return;
            iflag = -13;
            return;
        }
        if (bc < br) {
            if (lenoff(1) >= 0)
                for (std::int32_t p = iw(pr); p < iw(pr) + lenoff(pr); ++p)
                    if (icn(p) == pc) found = p;
        } else if (pc >= pr) {
            for (std::int32_t p = iw(n + pr) + lenrl(pr); p < iw(n + pr) + lenr(pr); ++p)
                if (icn(p) == pc) found = p;
        } else {
            std::int32_t lo = iw(n + pr), hi = iw(n + pr) + lenrl(pr) - 1;
            while (lo <= hi) {
                const std::int32_t mid = lo + (hi - lo) / 2;
                if (icn(mid) == pc) {
                    found = mid;
                    break;
                }
                if (icn(mid) < pc) lo = mid + 1;
                else hi = mid - 1;
            }
        }
        if (found == 0) {
            services::zvto2i(R"(\n (Element %i, %i was not in L/U pattern.))", R"(\x)", r, c, err);
            if (kMa28d.failed(err)) return;
            iflag = -13;
            return;
        }
        char& mark = filled[static_cast<std::size_t>(found - 1)];
        if (mark != 0) {
            a(found) += v;
            iflag = n + 1;
        } else {
            a(found) = v;
            mark = 1;
        }
    }
    w1 = 0.0f;
    for (std::int32_t k = 1; k <= last; ++k) w1 = std::max(w1, std::fabs(a(k)));
}

void ma30bx(std::int32_t n, const std::int32_t* icnData, float* aData, std::int32_t licn, const std::int32_t* lenrData,
            const std::int32_t* lenrlData, const std::int32_t* idispData, const std::int32_t* /*ip*/,
            const std::int32_t* /*iq*/, float* wData, std::int32_t* iwData, std::int32_t& iflag, ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    const Vec1<float> a(aData, licn), w(wData, n);
    const Vec1<const std::int32_t> icn(icnData, licn), lenr(lenrData, n), lenrl(lenrlData, n);
    const Vec1<std::int32_t> start(iwData, n);
    b.rmin30 = b.eps30;
    iflag = 0;
    for (std::int32_t i = 1; i <= n; ++i) w(i) = 0.0f;
    std::int32_t pos = idispData[0];
    for (std::int32_t i = 1; i <= n; ++i) {
        start(i) = pos;
        pos += lenr(i);
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t s = start(i), e = s + lenr(i) - 1;
        for (std::int32_t p = s; p <= e; ++p) w(icn(p)) = a(p);
        for (std::int32_t p = s; p < s + lenrl(i); ++p) {
            const std::int32_t j = icn(p);
            const std::int32_t pj = start(j) + lenrl(j);
            const float mult = -w(j) / a(pj);
            w(j) = mult;
            if (b.lbig30) b.big30 = std::max(b.big30, std::fabs(mult));
            for (std::int32_t q = pj + 1; q < start(j) + lenr(j); ++q) {
                w(icn(q)) += mult * a(q);
                if (b.lbig30) b.big30 = std::max(b.big30, std::fabs(w(icn(q))));
            }
        }
        for (std::int32_t p = s; p <= e; ++p) {
            a(p) = w(icn(p));
            w(icn(p)) = 0.0f;
        }
        const std::int32_t piv = s + lenrl(i);
        if (lenr(i) == lenrl(i) || a(piv) == 0.0f) {
            services::zvtog("t", 0, R"(\n (Cannot reuse pivots - singularity %s in row %i.))", R"(\x)", R"(\x)",
                            "detected by MA30B", " ", " ", i, 0, 0.0f, 0.0f, err);
            if (kMa30b.failed(err)) return;
            iflag = -i;
            return;
        }
        if (b.eps30 <= 1.0f) {
            float umax = 0.0f;
            for (std::int32_t p = piv; p <= e; ++p) umax = std::max(umax, std::fabs(a(p)));
            const float ratio = std::fabs(a(piv)) / umax;
            if (!(ratio >= b.rmin30)) {
                iflag = i;
                b.rmin30 = ratio;
            }
        }
    }
}

void ma28bx(std::int32_t n, std::int32_t nz, float* aData, std::int32_t licn, const std::int32_t* ivect,
            const std::int32_t* jvect, std::int32_t* icn, std::int32_t* ikeep, std::int32_t* iw, float* wData,
            std::int32_t& iflag, ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    iflag = 0;
    b.eps30 = b.eps28;
    b.lp30 = b.mp28;
    if (n <= 0) { iflag = -11; return; }
    if (nz <= 0) { iflag = -10; return; }
    if (licn < nz) { iflag = -9; return; }
    const std::int64_t nn = n;
    float w1 = 0.0f;
    ma28dx(n, aData, licn, ivect, jvect, nz, icn, ikeep, ikeep + 3 * nn, ikeep + 4 * nn, ikeep + nn, ikeep + 2 * nn,
           iw, iw + 3 * nn, w1, iflag, err);
    if (err.isError()) return kMa28b.trace();
    b.themax = w1;
    if (b.lbig28) b.big30 = b.themax;
    if (iflag < 0) return;
    const bool duplicates = iflag == n + 1;
    ma30bx(n, icn, aData, licn, ikeep, ikeep + 3 * nn, b.idisp.data(), ikeep + nn, ikeep + 2 * nn, wData, iw, iflag,
           err);
    if (err.isError()) return kMa28b.trace();
    b.rmin28 = b.rmin30;
    if (b.lbig28) b.big28 = b.big30;
    if (iflag < 0) {
        iflag = -2;
        return;
    }
    if (b.grow) {
        const std::int32_t from = b.idisp[0];
        mc24a(n, icn + (from - 1), aData + (from - 1), licn - from + 1, ikeep, ikeep + 3 * nn, wData);
        wData[0] += b.themax;
        if (n > 1) wData[1] = b.themax;
    }
    if (duplicates && iflag >= 0) iflag = -14;
}

// ---- solve ----

void ma30c(std::int32_t n, const std::int32_t* icnData, const float* aData, std::int32_t licn,
           const std::int32_t* lenrData, const std::int32_t* lenrlData, const std::int32_t* lenoffData,
           const std::int32_t* idispData, std::int32_t* ipData, const std::int32_t* iqData, float* xData,
           float* wData, std::int32_t /*mtype*/)
{
    Ma28Blocks& b = ma28blocks();
    b.resid30 = 0.0f;
    const Vec1<const float> a(aData, licn);
    const Vec1<const std::int32_t> icn(icnData, licn), lenr(lenrData, n), lenrl(lenrlData, n), lenoff(lenoffData, n),
        iq(iqData, n);
    const Vec1<std::int32_t> ip(ipData, n);
    const Vec1<float> x(xData, n), w(wData, n);
    ip(n) = -ip(n);
    for (std::int32_t i = 1; i <= n; ++i) w(i) = x(std::abs(ip(i)));
    std::int32_t off = 1, pos = idispData[0], blockFirst = 1, blockFirstPos = pos;
    for (std::int32_t i = 1; i <= n; ++i) {
        float s = w(i);
        if (lenoff(1) >= 0) {
            for (std::int32_t k = 0; k < lenoff(i); ++k) s -= a(off + k) * w(icn(off + k));
            off += lenoff(i);
        }
        for (std::int32_t k = 0; k < lenrl(i); ++k) s += a(pos + k) * w(icn(pos + k));
        w(i) = s;
        pos += lenr(i);
        if (ip(i) < 0) {
            // Back substitution over the block just completed.
            std::int32_t end = pos;
            for (std::int32_t r = i; r >= blockFirst; --r) {
                const std::int32_t rs = end - lenr(r);
                const std::int32_t pv = rs + lenrl(r);
                float t = w(r);
                for (std::int32_t k = pv + 1; k < end; ++k) t -= a(k) * w(icn(k));
                w(r) = t / a(pv);
                end = rs;
            }
            blockFirst = i + 1;
            blockFirstPos = pos;
        }
    }
    (void)blockFirstPos;
    for (std::int32_t i = 1; i <= n; ++i) x(std::abs(iq(i))) = w(i);
    ip(n) = -ip(n);
}

void ma28c(std::int32_t n, const float* a, std::int32_t licn, const std::int32_t* icn, std::int32_t* ikeep, float* rhs,
           float* w, std::int32_t mtype)
{
    Ma28Blocks& b = ma28blocks();
    const std::int64_t nn = n;
    ma30c(n, icn, a, licn, ikeep, ikeep + 3 * nn, ikeep + 4 * nn, b.idisp.data(), ikeep + nn, ikeep + 2 * nn, rhs, w,
          mtype);
    b.resid28 = b.resid30;
}

}  // namespace linear
