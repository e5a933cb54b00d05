#include "linear/ma28.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "linear/codes.hpp"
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

[[nodiscard]] bool printLine(const RoutineTrace& t, const std::string& line, ErrMsg& err)
{
    services::zvto1("%t", line, 0, err);
    return !t.failed(err);
}

// The MA28A error exit: the prefix in the 36 leading blanks.
[[nodiscard]] bool ma28Exit(const std::string& text, ErrMsg& err)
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

// Makes v hold at least `want` elements, keeping its first `used`; the
// doubled size is tried first, then exactly `want`.  False when memory
// cannot be had (v unchanged).
template <class T>
[[nodiscard]] bool growTo(std::vector<T>& v, std::int64_t used, std::int64_t want)
{
    if (static_cast<std::int64_t>(v.size()) >= want) return true;
    std::vector<T> bigger;
    const std::int64_t doubled = std::max(want, 2 * static_cast<std::int64_t>(v.size()));
    if (!services::tryAllocate(bigger, doubled) && !(doubled > want && services::tryAllocate(bigger, want)))
        return false;
    std::copy(v.begin(), v.begin() + used, bigger.begin());
    v.swap(bigger);
    return true;
}

// Lists of items 1..n (the active rows, their column patterns, the L parts
// of the rows) in one buffer.  Each list has its room; a list that
// outgrows it moves to the end of the buffer with twice the room; when the
// end is reached the lists are packed to the front, and the buffer grows
// only when packing does not free enough.  Within a list an entry is
// appended at the end and an erased entry is replaced by the last.
template <class T>
class Lists {
public:
    [[nodiscard]] bool init(std::int32_t n, std::int64_t room)
    {
        const std::int64_t items = std::int64_t{n} + 1;
        return services::tryAllocate(start_, items, std::int64_t{0}) && services::tryAllocate(len_, items, 0) &&
               services::tryAllocate(cap_, items, 0) && services::tryAllocate(order_, items, 0) &&
               services::tryAllocate(buf_, std::max<std::int64_t>(room, 16));
    }
    // Empty lists for items 1..n.
    void reset(std::int32_t n)
    {
        n_ = n;
        for (std::int32_t i = 0; i <= n; ++i) start_[ux(i)] = len_[ux(i)] = cap_[ux(i)] = 0;
        top_ = 0;
    }
    std::int32_t size(std::int32_t i) const { return len_[ux(i)]; }
    // List i as it stands (valid until the next push).
    std::span<const T> view(std::int32_t i) const
    {
        return {buf_.data() + start_[ux(i)], static_cast<std::size_t>(len_[ux(i)])};
    }
    T& at(std::int32_t i, std::int32_t k) { return buf_[static_cast<std::size_t>(start_[ux(i)] + k)]; }
    const T& at(std::int32_t i, std::int32_t k) const { return buf_[static_cast<std::size_t>(start_[ux(i)] + k)]; }
    [[nodiscard]] bool push(std::int32_t i, const T& v)
    {
        if (len_[ux(i)] == cap_[ux(i)] && !relocate(i)) return false;
        at(i, len_[ux(i)]++) = v;
        return true;
    }
    void erase(std::int32_t i, std::int32_t k)
    {
        at(i, k) = at(i, len_[ux(i)] - 1);
        --len_[ux(i)];
    }
    void clear(std::int32_t i) { len_[ux(i)] = 0; }

private:
    static std::size_t ux(std::int32_t i) { return static_cast<std::size_t>(i); }

    [[nodiscard]] bool relocate(std::int32_t i)
    {
        const std::int64_t want = std::max<std::int64_t>(4, 2 * std::int64_t{cap_[ux(i)]});
        if (top_ + want > static_cast<std::int64_t>(buf_.size())) {
            pack();
            // A buffer more than half full after packing would soon be
            // packed again: it grows, if memory allows, so that packing
            // stays rare.
            const std::int64_t need = top_ + want;
            if (2 * need > static_cast<std::int64_t>(buf_.size()) && !growTo(buf_, top_, 2 * need) &&
                need > static_cast<std::int64_t>(buf_.size()))
                return false;
        }
        const auto from = buf_.begin() + start_[ux(i)];
        std::copy(from, from + len_[ux(i)], buf_.begin() + top_);
        start_[ux(i)] = top_;
        cap_[ux(i)] = static_cast<std::int32_t>(want);
        top_ += want;
        return true;
    }
    // Every list to the front, in the order of its place, with no room to
    // spare.
    void pack()
    {
        std::size_t k = 0;
        for (std::int32_t i = 1; i <= n_; ++i)
            if (cap_[ux(i)] > 0) order_[k++] = i;
        std::sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(k),
                  [&](std::int32_t x, std::int32_t y) { return start_[ux(x)] < start_[ux(y)]; });
        std::int64_t pos = 0;
        for (std::size_t o = 0; o < k; ++o) {
            const std::size_t i = ux(order_[o]);
            if (start_[i] != pos) std::copy(buf_.begin() + start_[i], buf_.begin() + start_[i] + len_[i], buf_.begin() + pos);
            start_[i] = pos;
            cap_[i] = len_[i];
            pos += len_[i];
        }
        top_ = pos;
    }

    std::vector<T> buf_;
    std::vector<std::int64_t> start_;
    std::vector<std::int32_t> len_, cap_, order_;
    std::int64_t top_ = 0;
    std::int32_t n_ = 0;
};

// Count lists: items (rows or columns) linked by their count.
class CountLists {
public:
    [[nodiscard]] bool init(std::int32_t n)
    {
        const std::int64_t items = std::int64_t{n} + 2;
        return services::tryAllocate(head_, items, 0) && services::tryAllocate(next_, items, 0) &&
               services::tryAllocate(prev_, items, 0) && services::tryAllocate(count_, items, -1);
    }
    void reset(std::int32_t n)
    {
        std::fill(head_.begin(), head_.begin() + n + 2, 0);
        std::fill(count_.begin(), count_.begin() + n + 2, -1);
    }
    void insert(std::int32_t item, std::int32_t count)
    {
        count_[ux(item)] = count;
        const std::int32_t h = head_[ux(count)];
        next_[ux(item)] = h;
        prev_[ux(item)] = 0;
        if (h != 0) prev_[ux(h)] = item;
        head_[ux(count)] = item;
    }
    void remove(std::int32_t item)
    {
        const std::int32_t c = count_[ux(item)];
        if (c < 0) return;
        if (prev_[ux(item)] != 0) next_[ux(prev_[ux(item)])] = next_[ux(item)];
        else head_[ux(c)] = next_[ux(item)];
        if (next_[ux(item)] != 0) prev_[ux(next_[ux(item)])] = prev_[ux(item)];
        count_[ux(item)] = -1;
    }
    [[nodiscard]] bool listed(std::int32_t item) const { return count_[ux(item)] >= 0; }
    std::int32_t head(std::int32_t count) const { return head_[ux(count)]; }
    std::int32_t next(std::int32_t item) const { return next_[ux(item)]; }

private:
    static std::size_t ux(std::int32_t i) { return static_cast<std::size_t>(i); }
    std::vector<std::int32_t> head_, next_, prev_, count_;
};

// The factors of the whole matrix, row by row in pivot order as A and ICN
// will hold them: the L part (columns in pivot order, increasing), the
// pivot, the rest of the U part.  A row of a singular block that got no
// pivot has its L part only (LENR = LENRL).
struct FactorStore {
    std::vector<Entry> entries;
    std::int64_t top = 0;
    std::vector<std::int64_t> start;        // by pivot step, N + 1
    std::vector<std::int32_t> lenr, lenrl;  // by pivot step

    [[nodiscard]] bool init(std::int32_t n, std::int64_t room)
    {
        return services::tryAllocate(entries, std::max<std::int64_t>(room, 16)) &&
               services::tryAllocate(start, std::int64_t{n} + 2, std::int64_t{0}) &&
               services::tryAllocate(lenr, std::int64_t{n} + 1, 0) && services::tryAllocate(lenrl, std::int64_t{n} + 1, 0);
    }
    [[nodiscard]] bool push(const Entry& e)
    {
        if (top == static_cast<std::int64_t>(entries.size()) && !growTo(entries, top, top + 1)) return false;
        entries[static_cast<std::size_t>(top++)] = e;
        return true;
    }
};

// Whether a block's factorisation finished, and if not why.
enum class BlockEnd { done, structurallySingular, numericallySingular, noMemory };

// The factorisation of one diagonal block at a time by Markowitz pivoting
// with a row-wise threshold.  The work space is had once for the order of
// the matrix and serves every block.
class Markowitz {
public:
    Markowitz(float u, std::int32_t nsrch, std::int32_t nTotal, bool lbig, float& big, bool abort1, bool abort2)
        : u_(u), nsrch_(nsrch), nTotal_(nTotal), lbig_(lbig), big_(big), abort1_(abort1), abort2_(abort2)
    {
    }

    [[nodiscard]] bool init(std::int64_t nz)
    {
        const std::int64_t items = std::int64_t{nTotal_} + 1;
        return rows_.init(nTotal_, 2 * nz) && cols_.init(nTotal_, 2 * nz) && lparts_.init(nTotal_, nz) &&
               rl_.init(nTotal_) && cl_.init(nTotal_) && services::tryAllocate(where_, items, -1) &&
               services::tryAllocate(colStep, items, 0) && services::tryAllocate(rowOrder, items, 0) &&
               services::tryAllocate(colOrder, items, 0) && services::tryAllocate(prow_, items) &&
               services::tryAllocate(touched_, items, 0) && services::tryAllocate(rowMax_, items, 0.0f) &&
               services::tryAllocate(rowMaxKnown_, items, char{0});
    }

    // A new block of order nb: its rows are then given with add().
    void start(std::int32_t nb)
    {
        nb_ = nb;
        std::fill(rowMaxKnown_.begin(), rowMaxKnown_.begin() + nb + 1, char{0});
        rows_.reset(nb);
        cols_.reset(nb);
        lparts_.reset(nb);
    }
    [[nodiscard]] bool add(std::int32_t row, std::int32_t col, float val)
    {
        return rows_.push(row, {col, val}) && cols_.push(col, row);
    }

    // Factorises the block; its factor rows go to `store` from pivot step
    // `first` on (L columns and pivots numbered from there).  After each
    // step `step(stage, active entries, factor entries of the block)`
    // lets the caller model the room.  failStage: the stage of a
    // singularity that ends the block; structural and numerical count the
    // stages that were carried past one.
    template <class StepFn>
    BlockEnd run(std::int32_t first, FactorStore& store, std::int64_t& peakActive, std::int32_t& failStage,
                 std::int32_t& structural, std::int32_t& numerical, StepFn&& step)
    {
        rl_.reset(nb_);
        cl_.reset(nb_);
        std::int64_t active = 0;
        for (std::int32_t i = 1; i <= nb_; ++i) {
            rl_.insert(i, rows_.size(i));
            active += rows_.size(i);
        }
        for (std::int32_t j = 1; j <= nb_; ++j) cl_.insert(j, cols_.size(j));
        peakActive = active;
        std::int64_t factorEntries = 0;
        const std::int64_t blockStart = store.top;
        for (std::int32_t s = 1; s <= nb_; ++s) {
            std::int32_t p = 0, q = 0;
            search(true, p, q);
            if (p == 0) search(false, p, q);
            if (p == 0) {
                // Nothing is left in the active submatrix.
                if (abort1_) {
                    failStage = s;
                    return BlockEnd::structurallySingular;
                }
                structural += nb_ - s + 1;
                if (!pairUnpivoted(s, first, store)) return BlockEnd::noMemory;
                break;
            }
            float piv = 0.0f;
            for (std::int32_t k = 0; k < rows_.size(p); ++k)
                if (rows_.at(p, k).col == q) piv = rows_.at(p, k).val;
            if (piv == 0.0f) {
                if (abort2_) {
                    failStage = s;
                    return BlockEnd::numericallySingular;
                }
                ++numerical;
            }
            std::int64_t change = 0;
            if (!eliminate(s, p, q, piv, first, store, change)) return BlockEnd::noMemory;
            active += change;
            const std::int32_t g = first + s - 1;
            factorEntries += store.lenr[static_cast<std::size_t>(g)];
            peakActive = std::max(peakActive, active);
            step(s, active, factorEntries);
        }
        // U columns from block-local to pivot order.
        for (std::int32_t s = 1; s <= nb_; ++s) {
            const auto g = static_cast<std::size_t>(first + s - 1);
            for (std::int64_t k = store.start[g] + store.lenrl[g] + 1; k < store.start[g] + store.lenr[g]; ++k) {
                Entry& e = store.entries[static_cast<std::size_t>(k)];
                e.col = colStep[static_cast<std::size_t>(e.col)] + first - 1;
            }
        }
        (void)blockStart;
        return BlockEnd::done;
    }

    std::vector<std::int32_t> colStep, rowOrder, colOrder;   // by block-local index / step

private:
    // The largest magnitude in row i, kept until the row changes: the
    // column search asks for it again and again.
    float rowMax(std::int32_t i) const
    {
        const auto k = static_cast<std::size_t>(i);
        if (rowMaxKnown_[k] == 0) {
            float m = 0.0f;
            for (const Entry& e : rows_.view(i)) m = std::max(m, std::fabs(e.val));
            rowMax_[k] = m;
            rowMaxKnown_[k] = 1;
        }
        return rowMax_[k];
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
                for (const Entry& en : rows_.view(i)) {
                    const float mag = std::fabs(en.val);
                    if (threshold && !(mag > thr)) continue;
                    const float cost = km1 * static_cast<float>(cols_.size(en.col) - 1);
                    const float ratio = rmax > 0.0f ? mag / rmax : 0.0f;
                    if (p == 0 || cost < best || (cost == best && nsrch_ <= n + 1 && ratio > bestRatio)) {
                        best = cost;
                        bestRatio = ratio;
                        p = i;
                        q = en.col;
                    }
                }
                if (msrch > n + 1 && p != 0 && best <= km1 * km1) return;
            }
            if (p != 0 && best <= static_cast<float>(k) * km1) continue;
            if (threshold && msrch <= n) continue;
            for (std::int32_t j = cl_.head(k); j != 0; j = cl_.next(j)) {
                for (const std::int32_t i : cols_.view(j)) {
                    const float cost = static_cast<float>(rows_.size(i) - 1) * km1;
                    if (p != 0 && !(cost < best)) continue;
                    const float rmax = rowMax(i);
                    float mag = 0.0f;
                    for (const Entry& e : rows_.view(i)) {
                        if (e.col == j) {   // a column appears once in a row
                            mag = std::fabs(e.val);
                            break;
                        }
                    }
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

    void dropFromColumn(std::int32_t j, std::int32_t row)
    {
        const std::span<const std::int32_t> col = cols_.view(j);
        const auto at = std::find(col.begin(), col.end(), row);
        if (at != col.end()) cols_.erase(j, static_cast<std::int32_t>(at - col.begin()));
    }

    // Factor row of step g: the L part of `row`, then (when pivoted) the
    // pivot and the rest of the pivot row.
    [[nodiscard]] bool storeLPart(std::int32_t row, std::int32_t g, FactorStore& store)
    {
        store.start[static_cast<std::size_t>(g)] = store.top;
        for (std::int32_t k = 0; k < lparts_.size(row); ++k)
            if (!store.push(lparts_.at(row, k))) return false;
        store.lenrl[static_cast<std::size_t>(g)] = lparts_.size(row);
        store.lenr[static_cast<std::size_t>(g)] = lparts_.size(row);
        return true;
    }

    // With nothing left to pivot on, the remaining rows and columns are
    // paired in increasing order, each row keeping its L part and no pivot.
    [[nodiscard]] bool pairUnpivoted(std::int32_t s, std::int32_t first, FactorStore& store)
    {
        std::int32_t r = 1, c = 1;
        for (std::int32_t t = s; t <= nb_; ++t) {
            while (!rl_.listed(r)) ++r;
            while (!cl_.listed(c)) ++c;
            rl_.remove(r);
            cl_.remove(c);
            rowOrder[static_cast<std::size_t>(t)] = r;
            colOrder[static_cast<std::size_t>(t)] = c;
            colStep[static_cast<std::size_t>(c)] = t;
            if (!storeLPart(r, first + t - 1, store)) return false;
        }
        return true;
    }

    // Eliminates with pivot (p, q) at step s (a zero pivot gives zero
    // multipliers); change: the change of the number of active entries.
    [[nodiscard]] bool eliminate(std::int32_t s, std::int32_t p, std::int32_t q, float piv, std::int32_t first,
                                 FactorStore& store, std::int64_t& change)
    {
        change = -static_cast<std::int64_t>(rows_.size(p));
        rl_.remove(p);
        cl_.remove(q);
        colStep[static_cast<std::size_t>(q)] = s;
        rowOrder[static_cast<std::size_t>(s)] = p;
        colOrder[static_cast<std::size_t>(s)] = q;
        const std::int32_t plen = rows_.size(p);
        for (std::int32_t k = 0; k < plen; ++k) prow_[static_cast<std::size_t>(k)] = rows_.at(p, k);
        rows_.clear(p);
        for (std::int32_t k = 0; k < plen; ++k) {
            const Entry& e = prow_[static_cast<std::size_t>(k)];
            if (e.col != q) cl_.remove(e.col);
            dropFromColumn(e.col, p);
        }
        const std::int32_t ntouched = cols_.size(q);
        for (std::int32_t k = 0; k < ntouched; ++k) touched_[static_cast<std::size_t>(k)] = cols_.at(q, k);
        cols_.clear(q);
        const std::int32_t g = first + s - 1;
        for (std::int32_t t = 0; t < ntouched; ++t) {
            const std::int32_t r = touched_[static_cast<std::size_t>(t)];
            rl_.remove(r);
            rowMaxKnown_[static_cast<std::size_t>(r)] = 0;
            {
                std::int32_t k = 0;
                for (const Entry& e : rows_.view(r)) where_[static_cast<std::size_t>(e.col)] = k++;
            }
            const float arq = rows_.at(r, where_[static_cast<std::size_t>(q)]).val;
            const float mult = piv == 0.0f ? 0.0f : -arq / piv;
            if (lbig_) big_ = std::max(big_, std::fabs(mult));
            if (!lparts_.push(r, {g, mult})) return false;
            for (std::int32_t k = 0; k < plen; ++k) {
                const Entry& e = prow_[static_cast<std::size_t>(k)];
                if (e.col == q) continue;
                const std::int32_t at = where_[static_cast<std::size_t>(e.col)];
                if (at >= 0) {
                    float& v = rows_.at(r, at).val;
                    v += mult * e.val;
                    if (lbig_) big_ = std::max(big_, std::fabs(v));
                } else {
                    if (!rows_.push(r, {e.col, mult * e.val}) || !cols_.push(e.col, r)) return false;
                    where_[static_cast<std::size_t>(e.col)] = rows_.size(r) - 1;
                    ++change;
                }
            }
            // Take the pivot column's entry out of the row.
            const std::int32_t at = where_[static_cast<std::size_t>(q)];
            for (const Entry& e : rows_.view(r)) where_[static_cast<std::size_t>(e.col)] = -1;
            rows_.erase(r, at);
            --change;
            rl_.insert(r, rows_.size(r));
        }
        for (std::int32_t k = 0; k < plen; ++k) {
            const Entry& e = prow_[static_cast<std::size_t>(k)];
            if (e.col != q) cl_.insert(e.col, cols_.size(e.col));
        }
        // The factor row: L part, pivot, the rest of the pivot row.
        if (!storeLPart(p, g, store) || !store.push({g, piv})) return false;
        for (std::int32_t k = 0; k < plen; ++k) {
            const Entry& e = prow_[static_cast<std::size_t>(k)];
            if (e.col != q && !store.push(e)) return false;
        }
        store.lenr[static_cast<std::size_t>(g)] = static_cast<std::int32_t>(store.top - store.start[static_cast<std::size_t>(g)]);
        return true;
    }

    std::int32_t nb_ = 0;
    float u_;
    std::int32_t nsrch_, nTotal_;
    bool lbig_;
    float& big_;
    bool abort1_, abort2_;
    Lists<Entry> rows_, lparts_;
    Lists<std::int32_t> cols_;
    CountLists rl_, cl_;
    std::vector<std::int32_t> where_, touched_;
    std::vector<Entry> prow_;
    mutable std::vector<float> rowMax_;
    mutable std::vector<char> rowMaxKnown_;
};

std::string stageLine(std::int32_t stage, std::int32_t block, std::int32_t first, std::int32_t last)
{
    return line79(0, " AT STAGE " + rjust(stage, 5) + " IN BLOCK " + rjust(block, 5) + " WITH FIRST ROW " +
                         rjust(first, 5) + " AND LAST ROW " + rjust(last, 5));
}

// Where the room first ran short: block 0 when it did not.
struct Shortage {
    std::int32_t block = 0, stage = 0;
    std::int64_t order = 0;   // when, among the shortages
};

// The analysis proper, past the argument checks; works on the entries
// given row by row (rowStart, N + 1 entries; cols and vals).  The columns
// of IW hold: 1 the off-diagonal count of each row in block order, 2 and 3
// the input row and column at each place of the block form, 4 the place of
// each input column, 5 the block of each place, 6 and 7 the input row and
// column of each pivot step, 8 the place of each input row.
// The work of the analysis, had before the caller's arrays are changed; only
// the elimination's lists and the factors may grow afterwards.
struct AnalysisWork {
    std::vector<std::int32_t> starts, lens, rowperm, work, pstart, plen, neword, blkstart, bstart, w1;
    Markowitz mk;
    FactorStore store;

    AnalysisWork(float u, const Ma28Blocks& b, std::int32_t n)
        : mk(std::isnan(u) || u > 0.9999f ? 0.9999f : (u < 0.0f ? 0.0f : u), b.nsrch30, n, b.lbig30,
             ma28blocks().big30, b.abort1_30, b.abort2_30)
    {
    }
    [[nodiscard]] bool allocate(std::int32_t n, std::int32_t nz)
    {
        const std::int64_t nn = n;
        return services::tryAllocate(starts, nn) && services::tryAllocate(lens, nn) &&
               services::tryAllocate(rowperm, nn) && services::tryAllocate(work, 4 * nn) &&
               services::tryAllocate(pstart, nn) && services::tryAllocate(plen, nn) &&
               services::tryAllocate(neword, nn) && services::tryAllocate(blkstart, nn + 1) &&
               services::tryAllocate(bstart, nn + 2) && services::tryAllocate(w1, std::max(nz, 1)) && mk.init(nz) &&
               store.init(n, 2LL * nz);
    }
};

void analyse(std::int32_t n, std::int32_t nz, float* aData, std::int32_t licn, std::int32_t lirn,
             std::int32_t* icnData, std::int32_t* ikeepData, std::int32_t* iwData,
             const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& cols,
             const std::vector<float>& vals, AnalysisWork& wk, std::int32_t& iflag, ErrMsg& err)
{
    Ma28Blocks& b = ma28blocks();
    const Vec1<float> a(aData, licn);
    const Vec1<std::int32_t> icn(icnData, licn), ikeep(ikeepData, 5LL * n), iw(iwData, 8LL * n);
    auto lenr = [&](std::int32_t i) -> std::int32_t& { return ikeep(i); };
    auto ip = [&](std::int32_t i) -> std::int32_t& { return ikeep(n + i); };
    auto iq = [&](std::int32_t i) -> std::int32_t& { return ikeep(2LL * n + i); };
    auto lenrl = [&](std::int32_t i) -> std::int32_t& { return ikeep(3LL * n + i); };
    auto lenoff = [&](std::int32_t i) -> std::int32_t& { return ikeep(4LL * n + i); };
    auto column = [&](int c) { return [&iw, n, c](std::int32_t i) -> std::int32_t& { return iw(std::int64_t{c - 1} * n + i); }; };
    auto offCount = column(1);
    auto R = column(2);
    auto C = column(3);
    auto posOfCol = column(4);
    auto blockOf = column(5);
    auto finalRow = column(6);
    auto finalCol = column(7);
    auto blockPos = column(8);

    std::vector<std::int32_t>&starts = wk.starts, &lens = wk.lens, &rowperm = wk.rowperm, &work = wk.work,
                             &pstart = wk.pstart, &plen = wk.plen, &neword = wk.neword, &blkstart = wk.blkstart,
                             &bstart = wk.bstart;
    Markowitz& mk = wk.mk;
    FactorStore& store = wk.store;

    // Block triangular form: a transversal, then the strong components.
    for (std::int32_t i = 1; i <= n; ++i) {
        starts[static_cast<std::size_t>(i - 1)] = rowStart[static_cast<std::size_t>(i)];
        lens[static_cast<std::size_t>(i - 1)] = rowStart[static_cast<std::size_t>(i + 1)] - rowStart[static_cast<std::size_t>(i)];
    }
    std::int32_t ndiag = 0;
    mc21a(n, cols.data(), static_cast<std::int64_t>(cols.size()), starts.data(), lens.data(), rowperm.data(),
          ndiag, work.data());
    b.numnz = ndiag;
    if (ndiag < n && b.abort23) {
        std::string line = line79(31, " MATRIX IS STRUCTURALLY SINGULAR, RANK = " + rjust(ndiag, 6));
        line.replace(0, 30, "Error return from MC23A since ");
        if (!printLine(kMc23a, line, err)) return;
        iflag = kMa28StructurallySingular;
        b.idisp[0] = -1;
        (void)ma28Exit("ERROR RETURN FROM MC23A/AD", err);
        return;
    }
    // Without the abort the incomplete transversal (completed by the
    // unmatched rows) serves: the singular part ends in a block of its own
    // and the factorisation carries on past it.
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t r = rowperm[static_cast<std::size_t>(i)] - 1;
        pstart[static_cast<std::size_t>(i)] = starts[static_cast<std::size_t>(r)];
        plen[static_cast<std::size_t>(i)] = lens[static_cast<std::size_t>(r)];
    }
    std::int32_t nblk = 0;
    mc13d(n, cols.data(), static_cast<std::int64_t>(cols.size()), pstart.data(), plen.data(), neword.data(),
          blkstart.data(), nblk, work.data());
    b.num = nblk;
    // Place k of the block form: input row R(k), input column C(k).
    if (nblk <= 1) {
        for (std::int32_t k = 1; k <= n; ++k) R(k) = C(k) = k;
        bstart[1] = 1;
        bstart[2] = n + 1;
        nblk = 1;
    } else {
        for (std::int32_t k = 1; k <= n; ++k) {
            C(k) = neword[static_cast<std::size_t>(k - 1)];
            R(k) = rowperm[static_cast<std::size_t>(C(k) - 1)];
        }
        for (std::int32_t k = 1; k <= nblk; ++k) bstart[static_cast<std::size_t>(k)] = blkstart[static_cast<std::size_t>(k - 1)];
        bstart[static_cast<std::size_t>(nblk) + 1] = n + 1;
    }
    auto bs = [&](std::int32_t k) { return bstart[static_cast<std::size_t>(k)]; };
    for (std::int32_t k = 1; k <= n; ++k) posOfCol(C(k)) = k;
    for (std::int32_t k = 1; k <= nblk; ++k)
        for (std::int32_t i = bs(k); i < bs(k + 1); ++i) blockOf(i) = k;
    b.large = 0;
    for (std::int32_t k = 1; k <= nblk; ++k) b.large = std::max(b.large, bs(k + 1) - bs(k));

    // Off-diagonal entries to the front, rows in block order.
    std::int32_t noff = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t r = R(k);
        std::int32_t off = 0;
        for (std::int32_t e = rowStart[static_cast<std::size_t>(r)]; e < rowStart[static_cast<std::size_t>(r) + 1]; ++e) {
            const std::int32_t pc = posOfCol(cols[static_cast<std::size_t>(e - 1)]);
            if (blockOf(pc) != blockOf(k)) {
                ++noff;
                a(noff) = vals[static_cast<std::size_t>(e - 1)];
                icn(noff) = cols[static_cast<std::size_t>(e - 1)];
                ++off;
            }
        }
        offCount(k) = off;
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
            for (std::int32_t i = bs(k); i < bs(k + 1); ++i)
                for (std::int32_t e = rowStart[static_cast<std::size_t>(R(i))]; e < rowStart[static_cast<std::size_t>(R(i)) + 1]; ++e)
                    if (blockOf(posOfCol(cols[static_cast<std::size_t>(e - 1)])) == k) ++entries;
            total += entries;
            if (bs(k + 1) - bs(k) > b.pqma28a[0]) {
                b.pqma28a[0] = bs(k + 1) - bs(k);
                b.pqma28a[1] = entries;
                b.pqma28a[3] = k;
            }
        }
        b.pqma28a[2] = total;
    }

    // Factorise block by block; the room is modelled on the in-place layout
    // and the factorisation is carried to its end, so that MINICN and
    // MINIRN are the whole need.
    b.irncp30 = b.icncp30 = 0;
    b.ndrop30 = 0;
    b.irank30 = n;
    std::int64_t remaining = nz - noff;   // entries of blocks not yet factorised
    std::int64_t minicn = static_cast<std::int64_t>(noff) + remaining, minirn = 0;
    Shortage licnShort, lirnShort;
    std::int64_t shortages = 0;
    std::int32_t structural = 0, numerical = 0;
    auto fits = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
    for (std::int32_t k = 1; k <= nblk; ++k) {
        const std::int32_t first = bs(k), nb = bs(k + 1) - first;
        mk.start(nb);
        std::int64_t blockEntries = 0;
        for (std::int32_t i = first; i < first + nb; ++i) {
            const std::int32_t r = R(i);
            for (std::int32_t e = rowStart[static_cast<std::size_t>(r)]; e < rowStart[static_cast<std::size_t>(r) + 1]; ++e) {
                const std::int32_t pc = posOfCol(cols[static_cast<std::size_t>(e - 1)]);
                if (blockOf(pc) != k) continue;
                if (!mk.add(i - first + 1, pc - first + 1, vals[static_cast<std::size_t>(e - 1)]))
                    return kMa30a.noMemory(err);
                ++blockEntries;
            }
        }
        if (nb > 1 && blockEntries > lirn && lirnShort.block == 0) lirnShort = {k, 0, ++shortages};
        const std::int64_t before = remaining, factorsBefore = store.top;
        std::int64_t peak = 0;
        std::int32_t failStage = 0;
        const BlockEnd end = mk.run(first, store, peak, failStage, structural, numerical,
                                    [&](std::int32_t stage, std::int64_t activeNow, std::int64_t factorNow) {
            minicn = std::max(minicn, noff + factorsBefore + factorNow + (before - blockEntries) + activeNow);
            if (licnShort.block == 0 && minicn > licn) licnShort = {k, stage, ++shortages};
            if (lirnShort.block == 0 && nb > 1 && activeNow > lirn) lirnShort = {k, stage, ++shortages};
        });
        if (end == BlockEnd::noMemory) return kMa30a.noMemory(err);
        if (nb > 1) minirn = std::max(minirn, peak);
        if (end != BlockEnd::done && shortages == 0) {
            b.irank30 = n - (nb - failStage + 1);
            const bool structurally = end == BlockEnd::structurallySingular;
            const std::string which = structurally ? "STRUCTURALLY SINGULAR" : "NUMERICALLY SINGULAR";
            if (!printLine(kMa30a, line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS " + which), err)) return;
            iflag = structurally ? kMa28StructurallySingular : kMa28NumericallySingular;
            b.idisp[1] = idisp1;
            b.minirn30 = fits(minirn);
            b.minicn30 = fits(minicn);
            return;
        }
        if (end != BlockEnd::done) break;   // the room ran short first: that is reported
        remaining -= blockEntries;
        for (std::int32_t s = 1; s <= nb; ++s) {
            finalRow(first + s - 1) = R(first + mk.rowOrder[static_cast<std::size_t>(s)] - 1);
            finalCol(first + s - 1) = C(first + mk.colOrder[static_cast<std::size_t>(s)] - 1);
        }
    }
    b.minirn30 = fits(minirn);
    b.minicn30 = fits(minicn);
    b.irank30 = n - structural - numerical;
    if (shortages > 0) {
        // The first shortage ends the factorisation, except that without
        // ABORT3 too little room in A and ICN destroys the factors made so
        // far and goes on, so that a later shortage of row-index room ends
        // it with -6.
        const bool licnFirst = licnShort.block != 0 && (lirnShort.block == 0 || licnShort.order < lirnShort.order);
        Shortage at = licnFirst ? licnShort : lirnShort;
        std::vector<std::string> lines;
        if (licnFirst) {
            lines.push_back(line79(0, " LU DECOMPOSITION DESTROYED TO CREATE MORE SPACE"));
            if (b.abort3 || lirnShort.block == 0) {
                iflag = kMa28LicnTooSmall;
                lines.push_back(line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE LICN NOT BIG ENOUGH"));
            } else {
                iflag = kMa28BothTooSmall;
                at = lirnShort;
                lines.push_back(line79(0, " ERROR RETURN FROM MA30A/AD LIRN AND LICN TOO SMALL"));
            }
        } else {
            iflag = kMa28LirnTooSmall;
            lines.push_back(line79(0, " ERROR RETURN FROM MA30A/AD BECAUSE LIRN NOT BIG ENOUGH"));
        }
        lines.push_back(stageLine(at.stage, at.block, bs(at.block), bs(at.block + 1) - 1));
        if (at.stage == 0) lines.push_back(line79(0, " TO CONTINUE SET LIRN TO AT LEAST " + rjust(minirn, 8)));
        for (const std::string& l : lines)
            if (!printLine(kMa30a, l, err)) return;
        b.idisp[1] = idisp1;
        return;
    }
    // Carried past a singularity (ABORT1 or ABORT2 off): a warning.
    if (structural > 0) iflag = 1;
    else if (numerical > 0) iflag = 2;

    // The factors, row by row in pivot order.
    std::int64_t at = idisp1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto g = static_cast<std::size_t>(i);
        for (std::int64_t k = store.start[g]; k < store.start[g] + store.lenr[g]; ++k) {
            const Entry& e = store.entries[static_cast<std::size_t>(k)];
            a(at) = e.val;
            icn(at) = e.col;
            ++at;
        }
        lenrl(i) = store.lenrl[g];
        lenr(i) = store.lenr[g];
    }
    b.idisp[1] = static_cast<std::int32_t>(at - 1);
    for (std::int32_t k = 1; k <= n; ++k) blockPos(R(k)) = k;
    for (std::int32_t i = 1; i <= n; ++i) {
        ip(i) = finalRow(i);
        iq(i) = finalCol(i);
    }
    if (nblk == 1) {
        for (std::int32_t i = 1; i <= n; ++i) lenoff(i) = 0;
        lenoff(1) = -1;
        return;
    }
    // mc22a takes the rows by their place in the front part (pivot row i
    // is the row at place blockPos(ip(i))), the columns by their place in
    // iq; the work reuses the block-form vectors, no longer needed.
    std::int32_t* order = pstart.data();
    std::int32_t* lenrow = plen.data();
    std::int32_t* iqv = neword.data();
    for (std::int32_t i = 1; i <= n; ++i) order[i - 1] = blockPos(finalRow(i));
    for (std::int32_t k = 1; k <= n; ++k) lenrow[k - 1] = offCount(k);
    for (std::int32_t i = 1; i <= n; ++i) iqv[i - 1] = finalCol(i);
    mc22a(n, icnData, aData, noff, lenrow, order, iqv, work.data(), wk.w1.data());
    for (std::int32_t i = 1; i <= n; ++i) lenoff(i) = lenrow[i - 1];
    // The last row of each block is marked, except row N.
    for (std::int32_t k = 1; k < nblk; ++k) ip(bs(k + 1) - 1) = -ip(bs(k + 1) - 1);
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
    // reported before the caller's arrays are reordered; only the growth of
    // the elimination's lists and of the factors comes later.
    std::vector<std::int32_t> rowStart, cols, seen, offset, newStart;
    std::vector<float> vals;
    AnalysisWork wk(ucopy, b, n);
    if (!services::tryAllocate(rowStart, std::int64_t{n} + 2, 0) || !services::tryAllocate(cols, nz, 0) ||
        !services::tryAllocate(vals, nz, 0.0f) || !services::tryAllocate(seen, std::int64_t{n} + 1, 0) ||
        !services::tryAllocate(offset, std::int64_t{n} + 1, 0) ||
        !services::tryAllocate(newStart, std::int64_t{n} + 2, 1) || !wk.allocate(n, nz))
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
    const Vec1<std::int32_t> ikeep(ikeepData, 5LL * n);
    for (std::int32_t i = 1; i <= n; ++i) ikeep(i) = newStart[static_cast<std::size_t>(i) + 1] - newStart[static_cast<std::size_t>(i)];
    if (b.lbig28) b.big30 = b.themax;
    analyse(n, out, aData, licn, lirn, icnData, ikeepData, iwData, newStart, cols, vals, wk, iflag, err);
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
    // Summed duplicates are reported unless a singularity warning (ABORT1
    // or ABORT2 off) has to be: that one must not read as success.
    if (move > 0 && iflag == 0) iflag = kMa28DuplicatesSummed;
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
        iflag = kMa28NumericallySingular;
        return;
    }
    if (b.grow) {
        const std::int32_t from = b.idisp[0];
        mc24a(n, icn + (from - 1), aData + (from - 1), licn - from + 1, ikeep, ikeep + 3 * nn, wData);
        wData[0] += b.themax;
        if (n > 1) wData[1] = b.themax;
    }
    if (duplicates && iflag >= 0) iflag = kMa28DuplicatesSummed;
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
                if (lenr(r) == lenrl(r) || a(pv) == 0.0f) {
                    // A row that got no pivot (factorised past a
                    // singularity): its component is 0 and what is left of
                    // its equation is the residual.
                    b.resid30 = std::max(b.resid30, std::fabs(t));
                    w(r) = 0.0f;
                } else {
                    w(r) = t / a(pv);
                }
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
