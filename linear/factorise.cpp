/*
 * Factorises one sparse M x N block column by column into L and U, gathering the last N-NP columns
 * into a dense full part. Jobs 1 and 3 go through setUp, factorColumns and finishJob13; job 2
 * repeats only the arithmetic on the structure already held. Finished columns grow up from
 * position 3 of FACT and IRNF, the full part sits at the top end, and the current column works in
 * the gap between. When that gap is too small, the run either saves its state for a resumed call
 * or carries on only to count the space needed.
 */
#include "linear/factorise.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "linear/codes.hpp"
#include "linear/dense.hpp"
#include "linear/vec1.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace linear {

namespace {
constexpr services::RoutineTrace kTrace{"MA50BG"};
}

// Gives access by code to the integers that carry a stopped run over to its resumed call. The
// result is a reference, so a caller can set a value as well as read it; codes without a case of
// their own all share other_.
std::int32_t& Ma50bHold::holdInt(int i)
{
    switch (i) {
    case kHoldStopped: return stop_;
    case kHold50bDropped: return dropped_;
    case kHold50bNeed: return need_;
    case kHold50bOldLfact: return oldLfact_;
    default: return other_;
    }
}

// stop ends the run but is not always an error: it also reports a request for more room and the
// normal end of a counting run. INFO(1), the hold or the error object has been set before it is
// returned, except where a message is limited to the traced entry point.
enum class Step { goOn, stop };

// One call of the factorisation. Column k occupies consecutive positions of FACT and IRNF: its U
// part ends at IPTRU(k), its L part follows and ends at IPTRL(k), and the pivot comes first in the
// L part, stored as its reciprocal. IRNF holds pivot step numbers in U parts and row numbers in L
// parts. A column with IPTRL(k) equal to IPTRU(k) has no pivot.
class Ma50bRun {
public:
    Ma50bRun(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aval,
             const std::int32_t* arow, const std::int32_t* acolst, const Ma50Cntl& cntl,
             const Ma50Icntl& icntl, std::int32_t* ip, const std::int32_t* iq, std::int32_t np,
             std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
             std::int32_t* iptru, float* w, std::int32_t* iw, Ma50Info& info, float& rinfo,
             const std::int32_t* debg, Ma50bHold& s, bool plain, services::ErrMsg& err)
        : m_(m), n_(n), ne_(ne), job_(job), aval_(aval, ne), arow_(arow, ne), acolst_(acolst, n),
          cntl_(cntl), icntl_(icntl), ip_(ip, m), iq_(iq, n), np_(np), lfact_(lfact),
          fact_(fact, lfact), irnf_(irnf, lfact), iptrl_(iptrl, n), iptru_(iptru, n), w_(w, m),
          iw_(iw, std::int64_t{m} + 2 * std::int64_t{n}), info_(info), rinfo_(rinfo), debg_(debg),
          s(s), plain_(plain), err_(err)
    {
        // A first entry of IQ at or below zero means the natural column order, and IQ is then not
        // read again. The test on N comes first so that an empty IQ is not touched.
        identity_ = n > 0 && iq[0] <= 0;
    }

    void run();

private:
    [[nodiscard]] bool debug(int k) const { return !plain_ && debg_ != nullptr && debg_[k - 1] != 0; }
    // IW is split into three: N saved search positions, M row markers, then N scan ends. During
    // column K a marker of -1 means loaded, K or more means dealt with, and another negative value
    // is minus the step from which the search entered that row.
    std::int32_t& marker(std::int32_t i) const { return iw_(n_ + i); }
    // End of the L entries of column k that a structure search must scan. A negative value gives
    // the same end for a column already pruned, so readers take the absolute value.
    std::int32_t& lend(std::int32_t k) const { return iw_(std::int64_t{m_} + n_ + k); }
    std::int32_t column(std::int32_t k) const { return identity_ ? k : iq_(k); }
    std::int32_t colStart(std::int32_t j) const { return acolst_(j); }
    // ACOLST has no entry after column N, so the last column ends at NE.
    std::int32_t colEnd(std::int32_t j) const { return j < n_ ? acolst_(j + 1) - 1 : ne_; }
    // Position before the first U entry of column k+1. For k = 0 this is 2, because positions 1
    // and 2 hold the header words written by finishJob13.
    std::int32_t lptr(std::int32_t k) const { return k == 0 ? 2 : iptrl_(k); }

    [[nodiscard]] bool entryChecks();
    void setUp();
    Step factorColumns(bool resumed);
    Step setUpFullPart(int position);
    Step roomTest(std::int32_t nnz);
    Step growthRequest(std::int64_t gap);
    Step startCounting(std::int32_t nnz);
    void stopCounting();
    [[nodiscard]] bool overflowMfNf(int position);
    Step finishJob13();
    Step job2();
    void denseFactor(std::int32_t if1);
    Step resume();

    std::int32_t m_, n_, ne_, job_;
    Vec1<const float> aval_;
    Vec1<const std::int32_t> arow_, acolst_;
    const Ma50Cntl& cntl_;
    const Ma50Icntl& icntl_;
    // While columns are being factorised, a negative IP(i) is minus the step at which row i became
    // pivotal, and a positive one is its recommended position. finishJob13 and stopCounting make
    // all the signs positive again.
    Vec1<std::int32_t> ip_;
    Vec1<const std::int32_t> iq_;
    std::int32_t np_, lfact_;
    Vec1<float> fact_;
    Vec1<std::int32_t> irnf_, iptrl_, iptru_;
    // Dense work column indexed by row. Each column must leave it zero, since the next one adds
    // its updates to whatever it finds there.
    Vec1<float> w_;
    Vec1<std::int32_t> iw_;
    Ma50Info& info_;
    float& rinfo_;
    const std::int32_t* debg_;
    // State that must outlive a stop for more room: the column reached, the ends of the used areas
    // and the pivot counts. A resumed call continues from it without setUp.
    Ma50bHold& s;
    // True for the entry without a hold or error object of the caller's: it prints nothing, reads
    // no debug switches and counts space instead of asking for more.
    bool plain_;
    services::ErrMsg& err_;
    bool identity_ = false;
};

// The tests form one chain, so the first failure decides INFO(1). Their order matters: IRNF(1) is
// read only after LFACT is known to be at least NE+2.
bool Ma50bRun::entryChecks()
{
    info_(1) = kInfoOk;
    for (int i = 4; i <= 7; ++i) info_(i) = 0;
    rinfo_ = 0.0f;
    if (m_ < 1 || n_ < 1) info_(1) = kInfoBadOrder;
    else if (ne_ < 1) info_(1) = kInfoNoEntries;
    else if (np_ < 0 || np_ > n_) info_(1) = kMa50bBadPivotCount;
    else if (lfact_ < std::max(ne_ + 2, m_)) {
        // Tells the caller the smallest LFACT that passes this test. For NE = 20 and M = 30 it is
        // max(22, 30) = 30.
        info_(4) = std::max(ne_ + 2, m_);
        info_(1) = kInfoArraysTooSmall;
    } else if (job_ < 1 || job_ > 3) info_(1) = kMa50bBadJob;
    else if (job_ > 1 && irnf_(1) != 0) info_(1) = kMa50bBadIrnf;
    // IRNF(1) holds the number of entries dropped by the earlier factorisation. Jobs 2 and 3 need
    // it to be zero, because a structure with dropped entries cannot be reused.
    return info_(1) == kInfoOk;
}

void Ma50bRun::setUp()
{
    s = Ma50bHold{};
    // Only the last ICNTL(6) columns are to be factorised again, and the kept ones must lie before
    // the full part. With N = 10 and ICNTL(6) = 3, NP = 8 keeps 7 columns, while NP = 6 keeps 6.
    if (job_ > 1 && icntl_(6) > 0 && icntl_(6) < n_) s.nkept = std::min(n_ - icntl_(6), np_);
    s.u = cntl_(2);
    if (!std::islessequal(s.u, 1.0f)) s.u = 1.0f;   // NaN as 1 by a quiet comparison: the run's arithmetic check reads the flags
    if (s.u < 0.0f) s.u = 0.0f;
    for (std::int32_t i = 1; i <= m_; ++i) {
        w_(i) = 0.0f;
        marker(i) = 0;
    }
    s.nf = n_ - np_;
    s.mf = 0;
    // New columns are written after the kept ones, or after the two header positions when none is
    // kept.
    s.last = s.nkept > 0 ? iptrl_(s.nkept) : 2;
    // One past the end: the top area is empty until the full part is set up.
    s.top = lfact_ + 1;
    for (std::int32_t k = 1; k <= s.nkept; ++k)
        if (iptrl_(k) > iptru_(k)) ++s.keptPivots;
    // Job 3 rebuilds IP from the held factors: each old pivot row gets its old step as the
    // recommended position. Rows of kept columns get the negative sign at once, as they are
    // already pivotal, and rows of the old full part come after position NP.
    if (job_ == 3) {
        for (std::int32_t k = 1; k <= np_; ++k) {
            if (iptrl_(k) == iptru_(k)) continue;
            const std::int32_t r = irnf_(iptru_(k) + 1);
            ip_(r) = k <= s.nkept ? -k : k;
            if (k <= s.nkept) ++s.npiv;
        }
        const std::int32_t mf = irnf_(2);
        for (std::int32_t i = 1; i <= mf; ++i) ip_(irnf_(iptrl_(n_) + i)) = np_ + i;
        // The scan ends of the earlier call are not relied on, so kept columns start unpruned.
        for (std::int32_t k = 1; k <= s.nkept; ++k) lend(k) = iptrl_(k);
    }
}

void Ma50bRun::run()
{
    if (!plain_) {
        if (s.stop_ != 0 && s.stop_ != 1) {
            kTrace.internal("E-Unexpected value of HoldInt50B(1)", err_);
            return;
        }
        // A resumed call must skip entryChecks and setUp, which would clear the counts, markers
        // and hold it continues from.
        if (s.stop_ == 1) {
            if (resume() == Step::stop) return;
            if (factorColumns(true) == Step::stop) return;
            (void)finishJob13();
            return;
        }
    }
    if (!entryChecks()) return;
    setUp();
    if (job_ == 2) {
        (void)job2();
        return;
    }
    if (factorColumns(false) == Step::stop) return;
    (void)finishJob13();
}

// True means that the caller must stop, either because the product is too large or because writing
// one of the messages failed. It is called before MF*NF is used to place the full part.
bool Ma50bRun::overflowMfNf(int position)
{
    std::int64_t product = 0;
    if (services::checkedProduct({s.mf, s.nf}, product, kMaxInt32)) return false;
    if (plain_) return false;
    // A full part of 2^31 entries or more cannot be indexed.
    const std::string pos = std::to_string(position);
    services::zvto2(R"( Integer overflow calculating MF*NF since)", R"(\n    MF=%i, NF=%i (in pos %t).)", pos, "",
                    s.mf, s.nf, err_);
    if (kTrace.failed(err_)) return true;
    services::zvto2(R"( This occurs because wanted to swith to full matrix processing)",
                    R"(\n  for a submatrix with %i rows in a %t block with %i rows.)", "diagonal", "", s.mf,
                    m_, err_);
    if (kTrace.failed(err_)) return true;
    services::zvto1(R"( At present, this software cannot handle such a large full\n  submatrix since it would have more than 2^31 entries\n%t)",
                    "   so must stop with an error.", 0, err_);
    if (kTrace.failed(err_)) return true;
    kTrace.fail("E-Integer overflow calculating MF*NF, pos " + pos, err_);
    return true;
}

// The rows without a pivot, in increasing order, become the full part's
// rows: listed at the end of IRNF and never listed by a structure search.
Step Ma50bRun::setUpFullPart(int position)
{
    s.mf = m_ - s.npiv;
    s.fullSetUp = true;
    std::int32_t rank = 0;
    for (std::int32_t i = 1; i <= m_; ++i) {
        if (ip_(i) < 0) continue;
        ++rank;
        // The list takes the last MF positions of IRNF, and its order is the row order of every
        // dense column stored later.
        irnf_(std::int64_t{lfact_} - s.mf + rank) = i;
        ip_(i) = np_ + rank;
        // N is at least any column number K, so the search skips these rows unless the current
        // column has loaded them itself.
        marker(i) = n_;
    }
    if (overflowMfNf(position)) return Step::stop;
    // A counting run keeps one dense column as scratch. Otherwise the area must hold the MF*NF
    // values, and also MF row numbers plus NF pivot records in IRNF: with MF = 1 and NF = 5 the
    // product is 5 but 6 positions are reserved.
    if (s.counting) s.top = lfact_ - s.mf + 1;
    else s.top = static_cast<std::int32_t>(lfact_ - std::max(std::int64_t{s.mf} * s.nf, std::int64_t{s.mf} + s.nf) + 1);
    s.if2 = s.top - 1;
    return Step::goOn;
}

// Continues after a growth request. FACT and IRNF must come back longer, with their old contents
// at the same positions, and the other work arrays and the hold unchanged. The columns at the low
// end stay where they are.
Step Ma50bRun::resume()
{
    info_(1) = kInfoOk;
    if (s.dropped_ != 0 && s.dropped_ != 1) {
        kTrace.internal("E-Unexpected HoldInt50B(3) value", err_);
        return Step::stop;
    }
    s.stop_ = 0;
    const std::int64_t extra = std::int64_t{lfact_} - s.oldLfact_;
    if (extra <= 0) {
        services::zvto2(R"(\n [%t. LFACT=%i, PreviousLFACT=%i.])", R"(\x)", "MA50BG", "", lfact_, s.oldLfact_, err_);
        if (kTrace.failed(err_)) return Step::stop;
        kTrace.internal("E-Expect LFACTExtra > 0", err_);
        return Step::stop;
    }
    // The top area moves up by the increase: the dense columns stored so
    // far (highest first) and, once set up, the full part's row list.
    for (std::int64_t p = s.if2; p >= s.top; --p) fact_(p + extra) = fact_(p);
    if (s.fullSetUp) {
        const std::int64_t count = std::int64_t{s.mf} + s.nf;
        for (std::int64_t p = s.oldLfact_; p > s.oldLfact_ - count && p >= 1; --p) irnf_(p + extra) = irnf_(p);
    }
    s.top = static_cast<std::int32_t>(s.top + extra);
    s.if2 = static_cast<std::int32_t>(s.if2 + extra);
    const std::int32_t j = s.j;
    const std::int64_t nnz = colEnd(j) - colStart(j) + 1;
    // The same condition as in roomTest, now with the moved top. If it fails, the caller enlarged
    // the arrays by less than the amount requested.
    if (std::int64_t{s.top} - nnz - s.last - 1 < m_) {
        kTrace.internal("E-Reallocation does not solve problem", err_);
        return Step::stop;
    }
    return Step::goOn;
}

// Asks for exactly the shortage. With LFACT = 100, M = 10 and a gap of 4, the request is 106:
// growing by 6 moves the top up by 6 and makes the gap 10. The stop comes before the column is
// loaded, so nothing has to be undone.
Step Ma50bRun::growthRequest(std::int64_t gap)
{
    const std::int64_t need = std::int64_t{lfact_} + (m_ - gap);
    if (need > kMaxInt32) {
        services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                        "  calculating minimum size of MMNZ for LU decomposition.", 0, err_);
        if (kTrace.failed(err_)) return Step::stop;
        services::zvto1(R"( Sorry, that means that you cannot access enough memory\n%t)",
                        "  to complete the LU decomposition.", 0, err_);
        if (kTrace.failed(err_)) return Step::stop;
        manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err_);
        if (kTrace.failed(err_)) return Step::stop;
        services::zvto2(R"( [Current value of LFACT is %i. Now need to add %i to it.])", R"(\x)", "", "", lfact_,
                        static_cast<std::int32_t>(m_ - gap), err_);
        if (kTrace.failed(err_)) return Step::stop;
        kTrace.fail("E-MinMMNZ too large", err_);
        return Step::stop;
    }
    s.stop_ = 1;
    info_(1) = kMa50StoppedForRoom;
    s.need_ = static_cast<std::int32_t>(need);
    s.oldLfact_ = lfact_;
    return Step::stop;
}

// Counting mode: the factors found so far are compacted to their L parts,
// and the rest of the call only counts what it would store.
Step Ma50bRun::startCounting(std::int32_t nnz)
{
    // Set already here, although the run goes on: what follows is no longer a usable
    // factorisation. Only the L parts are kept, because later columns need them for their updates,
    // while U entries and dense columns are just counted.
    info_(1) = kInfoArraysTooSmall;
    s.counting = true;
    s.top = lfact_ - s.mf + 1;
    s.if2 = lfact_ - s.mf;
    std::int32_t pos = 2;
    std::int64_t moved = 0;
    const std::int32_t lastDone = std::min(s.k - 1, np_);
    for (std::int32_t k = 1; k <= s.k - 1; ++k) {
        const std::int32_t from = iptru_(k) + 1, to = iptrl_(k);
        iptru_(k) = pos;
        if (k <= lastDone) {
            const std::int32_t shift = from - (pos + 1);
            for (std::int32_t q = from; q <= to; ++q) {
                ++pos;
                irnf_(pos) = irnf_(q);
                fact_(pos) = fact_(q);
            }
            moved += to - from + 1;
            // A pruned end is negative, so moving it down by the shift means adding the shift: an
            // end of -20 with a shift of 5 becomes -15.
            lend(k) = lend(k) < 0 ? lend(k) + shift : pos;
        }
        iptrl_(k) = pos;
    }
    s.last = pos;
    // Counts as used the space given up by the compaction, so that INFO(4) goes on growing from
    // the old total instead of falling back.
    s.notStored = std::int64_t{lfact_} - s.mf - nnz - moved;
    return Step::goOn;
}

// A shortage in counting mode: stop at once with the rows numbered.
void Ma50bRun::stopCounting()
{
    info_(1) = kInfoArraysTooSmall;
    // Rows without a pivot take K, K+1, ... in the order of their
    // recommended positions; the markers serve as the inverse.
    const std::int32_t base = s.fullSetUp ? np_ : 0;
    for (std::int32_t i = 1; i <= m_; ++i) marker(i) = 0;
    for (std::int32_t i = 1; i <= m_; ++i)
        if (ip_(i) > 0 && ip_(i) - base >= 1 && ip_(i) - base <= m_) marker(ip_(i) - base) = i;
    // For example, with K = 5 and two rows left at recommended positions 3 and 9, those rows are
    // numbered 5 and 6.
    std::int32_t next = s.k;
    for (std::int32_t p = 1; p <= m_; ++p)
        if (marker(p) != 0) ip_(marker(p)) = -(next++);
    for (std::int32_t i = 1; i <= m_; ++i) ip_(i) = std::abs(ip_(i));
}

// The search writes U rows upwards from LAST+1 and candidates downwards from the loaded pattern. A
// row enters at most one of the two lists, so M free positions keep them apart, and also let the L
// part be copied down before it could overwrite unread candidates.
Step Ma50bRun::roomTest(std::int32_t nnz)
{
    const std::int64_t gap = std::int64_t{s.top} - nnz - s.last - 1;
    if (gap >= m_) return Step::goOn;
    if (!plain_ && !debug(kDebugNoGrowth)) return growthRequest(gap);
    if (s.counting) {
        stopCounting();
        return Step::stop;
    }
    // Compaction may free enough room to go on counting; if it does not, or if room runs out again
    // later, stopCounting ends the run.
    startCounting(nnz);
    if (std::int64_t{s.top} - nnz - s.last - 1 >= m_) return Step::goOn;
    stopCounting();
    return Step::stop;
}

Step Ma50bRun::factorColumns(bool resumed)
{
    const float cntl3 = cntl_(3), cntl4 = cntl_(4);
    for (std::int32_t K = resumed ? s.k : s.nkept + 1; K <= n_; ++K) {
        s.k = K;
        // A resumed column was already chosen, measured and tested before the stop, so only its
        // loading and what follows are still to do.
        if (!resumed) {
            if (K == np_ + 1 && setUpFullPart(1) == Step::stop) return Step::stop;
            s.j = column(K);
        }
        const std::int32_t j = s.j;
        const std::int32_t nnz = colEnd(j) - colStart(j) + 1;
        if (!resumed) {
            if (debug(kDebugMa50bProgress) && K % 50 == 0) {
                services::zvto2("MA50BG. When K=%i, INFO(4)=%i", R"(\x)", "", "", K, info_(4), err_);
                if (kTrace.failed(err_)) return Step::stop;
            }
            // Space needed to get through this column: its entries, M free positions, the top
            // area, the finished columns and whatever was counted but not stored. INFO(4) keeps
            // the largest value. With 3 entries, M = 10, an empty top and LAST = 40 it is 53.
            const std::int64_t estimate = std::int64_t{nnz} + m_ + (std::int64_t{lfact_} - s.top + 1) + s.last + s.notStored;
            info_(4) = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(info_(4), estimate), kMaxInt32));
            if (roomTest(nnz) == Step::stop) return Step::stop;
        }
        resumed = false;
        // Load the column below the top area.
        const std::int32_t patStart = s.top - nnz;
        const std::int32_t patEnd = s.top - 1;
        for (std::int32_t p = colStart(j), at = patStart; p <= colEnd(j); ++p, ++at) {
            const std::int32_t i = arow_(p);
            // Markers of -1 are all replaced during the search, so finding one here means that the
            // row occurs twice in this column.
            if (marker(i) == -1) {
                info_(1) = kMa50DuplicateEntry;
                return Step::stop;
            }
            marker(i) = -1;
            w_(i) = aval_(p);
            irnf_(at) = i;
        }
        // Structure search from column K: the U list grows up from LAST+1,
        // the candidate list down from the loaded pattern.
        std::int32_t ucount = 0;
        std::int32_t cand = patStart;   // next candidate goes to cand - 1
        {
            // Depth-first search without recursion. Meeting a pivotal row suspends the current
            // list and enters the L part of that row's column, because its entries can fill in
            // column K. The loop ends when the loaded pattern itself is exhausted.
            std::int32_t step = K;
            std::int64_t pos = patStart, end = patEnd;
            for (;;) {
                bool entered = false;
                while (pos <= end) {
                    const std::int32_t i = irnf_(pos);
                    ++pos;
                    if (marker(i) >= K) continue;
                    if (ip_(i) < 0) {
                        const std::int32_t k = -ip_(i);
                        // The marker remembers the parent step and IW the place to continue, which
                        // together replace a stack.
                        marker(i) = -step;
                        iw_(step) = static_cast<std::int32_t>(pos);
                        step = k;
                        pos = iptru_(k) + 2;
                        end = std::abs(lend(k));
                        entered = true;
                        break;
                    }
                    if (K > np_) {
                        marker(i) = n_;   // a row of the full part
                        continue;
                    }
                    marker(i) = K;
                    --cand;
                    irnf_(cand) = i;
                }
                if (entered) continue;
                if (step == K) break;
                // Column finished: its pivot row joins the U list only after everything reachable
                // from it. Reading the list backwards therefore gives each column before those it
                // updates.
                const std::int32_t r = irnf_(iptru_(step) + 1);
                const std::int32_t parent = -marker(r);
                marker(r) = K;
                ++ucount;
                irnf_(s.last + ucount) = r;
                step = parent;
                pos = iw_(parent);
                end = parent == K ? patEnd : std::abs(lend(parent));
            }
        }
        // Numeric update in topological order.
        for (std::int32_t p = ucount; p >= 1; --p) {
            const std::int32_t r = irnf_(s.last + p);
            const std::int32_t k = -ip_(r);
            if (!(std::fabs(w_(r)) >= cntl3)) continue;
            // The stored pivot is a reciprocal, so this is minus the value divided by the pivot.
            // Keeping U negated lets the updates be plain additions.
            const float c = -w_(r) * fact_(iptru_(k) + 1);
            w_(r) = c;
            for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q) w_(irnf_(q)) = w_(irnf_(q)) + c * fact_(q);
            // One multiplication for the multiplier and two operations for each L entry below the
            // pivot: an L part of 4 entries counts 1 + 2*3 = 7.
            rinfo_ = rinfo_ + static_cast<float>(1 + 2 * (iptrl_(k) - iptru_(k) - 1));
        }
        // The U part.
        const std::int32_t uStart = s.last;
        std::int32_t stored = 0;
        for (std::int32_t p = 1; p <= ucount; ++p) {
            const std::int32_t r = irnf_(uStart + p);
            const float v = w_(r);
            w_(r) = 0.0f;
            if (cntl3 > 0.0f && std::fabs(v) < cntl3) {
                ++info_(6);
                continue;
            }
            if (s.counting) {
                ++s.notStored;
                continue;
            }
            ++stored;
            // From here on the entry names the pivot step instead of the row. Stored entries never
            // overtake the reading position, so the list can be compacted in place.
            irnf_(uStart + stored) = -ip_(r);
            fact_(uStart + stored) = v;
        }
        s.last = uStart + stored;
        iptru_(K) = s.last;
        s.dropped_ = 0;
        if (K > np_) {
            // The next dense column must end within FACT. A counting run writes each one over the
            // last and leaves IF2 unmoved.
            if (!s.counting && std::int64_t{lfact_} < std::int64_t{s.if2} + s.mf) {
                if (!plain_) {
                    services::zvtog("t", 0, R"(\n \%\% IF2=%i, MF=%i so LFACT=%r is too small.)", R"(\x)", R"(\x)", "", "", "",
                                    s.if2, s.mf, static_cast<float>(lfact_), 0.0f, err_);
                    if (kTrace.failed(err_)) return Step::stop;
                    kTrace.internal("E-LFACT too small. Full column case", err_);
                }
                return Step::stop;
            }
            for (std::int32_t i = 1; i <= s.mf; ++i) {
                const std::int32_t row = irnf_(std::int64_t{lfact_} - s.mf + i);
                fact_(std::int64_t{s.if2} + i) = w_(row);
                w_(row) = 0.0f;
            }
            if (!s.counting) s.if2 += s.mf;
            iptrl_(K) = s.last;
            lend(K) = s.last;
        } else {
            // Candidates, then the threshold pivot preferring the recommended rows.
            float amax = 0.0f;
            for (std::int32_t p = patStart - 1; p >= cand; --p) {
                const std::int32_t i = irnf_(p);
                const float v = std::fabs(w_(i));
                if (cntl3 > 0.0f && v < cntl3) {
                    ++info_(6);
                    w_(i) = 0.0f;
                    irnf_(p) = 0;
                    // Remembered because pruning relies on column K holding every row that its L
                    // columns would have passed on.
                    s.dropped_ = 1;
                    continue;
                }
                if (v > amax) amax = v;
            }
            const float x = s.u * amax;
            std::int32_t lpos = s.last;
            std::int32_t pivotAt = 0;
            for (std::int32_t p = patStart - 1; p >= cand; --p) {
                const std::int32_t i = irnf_(p);
                if (i == 0) continue;
                ++lpos;
                const float v = w_(i);
                irnf_(lpos) = i;
                fact_(lpos) = v;
                w_(i) = 0.0f;
                const float av = std::fabs(v);
                // Among entries of at least U times the largest and above CNTL(4), the smallest
                // recommended position wins. With U = 0.1 and values 8, 0.9 and 0.5 at positions
                // 7, 2 and 1, the bound is 0.8 and the 0.9 is chosen: 0.5 is too small, and 2
                // comes before 7.
                if (av >= x && av > cntl4 && (pivotAt == 0 || ip_(i) < ip_(irnf_(pivotAt)))) pivotAt = lpos;
            }
            // Without an acceptable pivot the L entries just written are given up by moving LPOS
            // back. The rows stay unpivoted and can serve later columns or the full part.
            if (pivotAt == 0) {
                if (cntl3 > 0.0f) info_(6) += lpos - s.last;
                lpos = s.last;
            } else {
                const std::int32_t first = s.last + 1;
                std::swap(irnf_(first), irnf_(pivotAt));
                std::swap(fact_(first), fact_(pivotAt));
                const std::int32_t r = irnf_(first);
                fact_(first) = 1.0f / fact_(first);
                rinfo_ = rinfo_ + 1.0f;
                ++info_(5);
                ++s.npiv;
                if (debug(kDebugPivotMovedToRow) && ip_(r) != K) {
                    services::zvto2(R"( [%t. Recommended pivot number %i changed to be in row %i.])", R"(\x)", "MA50BG", "",
                                    K, r, err_);
                    if (kTrace.failed(err_)) return Step::stop;
                }
                // The negative sign makes the row pivotal for all later searches, which then enter
                // column K through it.
                ip_(r) = -K;
            }
            s.last = lpos;
            iptrl_(K) = lpos;
            lend(K) = lpos;
            // Pruning: an L column reached by this column's pivot row needs
            // only its pivotal rows scanned from now on.
            if (s.dropped_ == 0) {
                const std::int32_t pivotRow = pivotAt != 0 ? irnf_(iptru_(K) + 1) : 0;
                for (std::int32_t p = uStart + 1; p <= iptru_(K); ++p) {
                    if (s.counting) break;
                    const std::int32_t k = irnf_(p);
                    if (lend(k) < 0) continue;
                    if (pivotRow == 0) continue;
                    // Only if column k contains K's pivot row does a search through k also reach
                    // K, where the other nonpivotal rows of k are found again.
                    bool found = false;
                    for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q)
                        if (irnf_(q) == pivotRow) {
                            found = true;
                            break;
                        }
                    if (!found) continue;
                    // Gathers the pivotal rows just behind the pivot, which keeps its first place.
                    // Values move with their row numbers, and the entries after the new end remain
                    // for the numeric update.
                    std::int32_t head = iptru_(k) + 1;
                    for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q) {
                        if (ip_(irnf_(q)) >= 0) continue;
                        ++head;
                        std::swap(irnf_(q), irnf_(head));
                        std::swap(fact_(q), fact_(head));
                    }
                    lend(k) = -head;
                }
            }
        }
        // In the full part the nonpivotal rows are known in advance and need no search, so a
        // column can be pruned here without looking for a common pivot row.
        if (K > np_ && s.dropped_ == 0 && !s.counting) {
            for (std::int32_t p = uStart + 1; p <= iptru_(K); ++p) {
                const std::int32_t k = irnf_(p);
                if (lend(k) < 0) continue;
                std::int32_t head = iptru_(k) + 1;
                for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q) {
                    if (ip_(irnf_(q)) >= 0) continue;
                    ++head;
                    std::swap(irnf_(q), irnf_(head));
                    std::swap(fact_(q), fact_(head));
                }
                lend(k) = -head;
            }
        }
    }
    return Step::goOn;
}

// Factorises the full part in place, with its first value at IF1. In IRNF the MF row numbers start
// at the same position and the NF pivot records follow them. ICNTL(5) picks the kernel: 2 or more
// is also the block size, 1 takes the matrix-vector form, and anything lower the level-1 form.
void Ma50bRun::denseFactor(std::int32_t if1)
{
    const std::int32_t mf = s.mf, nf = s.nf;
    if (mf >= 1 && nf >= 1) {
        float* a = fact_.at(if1);
        std::int32_t* ipvt = irnf_.at(std::int64_t{if1} + mf);
        std::int32_t rank = 0;
        if (icntl_(5) >= 2) ma50g(mf, nf, a, mf, icntl_(5), cntl_(4), ipvt, rank);
        else if (icntl_(5) == 1) ma50f(mf, nf, a, mf, cntl_(4), ipvt, rank);
        else ma50e(mf, nf, a, mf, cntl_(4), ipvt, rank);
        info_(5) += rank;
        // Counts the operations as if the block had full rank. For MF = 3 and NF = 2 the steps
        // give 7 and 2, so 9 in all. The 64-bit K keeps the products from overflowing 32 bits.
        for (std::int64_t k = 1; k <= std::min(mf, nf); ++k)
            rinfo_ = rinfo_ + static_cast<float>(1 + (mf - k) + 2 * (mf - k) * (nf - k));
    }
    // INFO(5) counts the pivots found in this call; the rank of the block
    // also counts those of the columns kept.
    if (info_(5) + s.keptPivots < std::min(m_, n_)) info_(1) = kMa50WarnRankDeficient;
}

Step Ma50bRun::finishJob13()
{
    // With NP = N no column starts the full part, but the list of rows without a pivot is still
    // needed; NF is then zero.
    if (np_ == n_ && !s.fullSetUp && setUpFullPart(2) == Step::stop) return Step::stop;
    for (std::int32_t i = 1; i <= m_; ++i)
        if (ip_(i) < 0) ip_(i) = -ip_(i);
    // The header that later jobs read: entryChecks refuses jobs 2 and 3 when the drop count is not
    // zero, and job2 takes MF from the second word.
    irnf_(1) = info_(6);
    info_(7) = s.mf;
    irnf_(2) = s.mf;
    fact_(1) = cntl_(3);
    fact_(2) = cntl_(4);
    if (s.counting) {
        info_(1) = kInfoArraysTooSmall;
        return Step::stop;
    }
    if (overflowMfNf(3)) return Step::stop;
    const std::int64_t size = std::int64_t{s.mf} * s.nf;
    // The block moves down to follow the last column. Going upwards reads each value before it can
    // be overwritten where the old and new places overlap.
    for (std::int64_t t = 0; t < size; ++t) fact_(s.last + 1 + t) = fact_(s.top + t);
    for (std::int32_t i = 1; i <= s.mf; ++i) irnf_(std::int64_t{s.last} + i) = irnf_(std::int64_t{lfact_} - s.mf + i);
    denseFactor(s.last + 1);
    return Step::goOn;
}

// Fast refactorisation: the structure and pivots held are reused and only
// the values are computed again.
Step Ma50bRun::job2()
{
    s.mf = irnf_(2);
    const std::int32_t if1 = iptrl_(n_) + 1;
    std::int32_t if2 = iptrl_(n_);
    for (std::int32_t K = s.nkept + 1; K <= n_; ++K) {
        const std::int32_t j = column(K);
        for (std::int32_t p = colStart(j); p <= colEnd(j); ++p) w_(arow_(p)) = aval_(p);
        // The U entries were stored in the order in which the search finished them, so going
        // backwards applies the updates in dependency order without a new search.
        for (std::int32_t p = iptru_(K); p >= lptr(K - 1) + 1; --p) {
            const std::int32_t k = irnf_(p);
            const std::int32_t r = irnf_(iptru_(k) + 1);
            const float c = -w_(r) * fact_(iptru_(k) + 1);
            fact_(p) = c;
            // Cleared at once, since a pivotal row belongs to the U part and is not picked up
            // again below.
            w_(r) = 0.0f;
            for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q) w_(irnf_(q)) = w_(irnf_(q)) + c * fact_(q);
            rinfo_ = rinfo_ + static_cast<float>(1 + 2 * (iptrl_(k) - iptru_(k) - 1));
        }
        if (K > np_) {
            if (std::int64_t{lfact_} < std::int64_t{s.mf} + if2) {
                if (!plain_) {
                    services::zvtog("t", 0, R"(\n \%\% IF2=%i, MF=%i so LFACT=%r is too small. [%t])", R"(\x)", R"(\x)",
                                    "JOB=2", "", "", if2, s.mf, static_cast<float>(lfact_), 0.0f, err_);
                    if (kTrace.failed(err_)) return Step::stop;
                    kTrace.internal("E-LFACT too small. Full column case [JOB=2]", err_);
                }
                return Step::stop;
            }
            for (std::int32_t i = 0; i < s.mf; ++i) {
                const std::int32_t row = irnf_(std::int64_t{if1} + i);
                fact_(std::int64_t{if2} + 1 + i) = w_(row);
                w_(row) = 0.0f;
            }
            if2 += s.mf;
        } else if (iptrl_(K) > iptru_(K)) {
            for (std::int32_t q = iptru_(K) + 1; q <= iptrl_(K); ++q) {
                fact_(q) = w_(irnf_(q));
                w_(irnf_(q)) = 0.0f;
            }
            const std::int32_t c = iptru_(K) + 1;
            // The pivot row is fixed by the held structure, so a value no larger than CNTL(4)
            // cannot be avoided by choosing another row. INFO(1) names the column: step 3 gives
            // -10.
            if (std::fabs(fact_(c)) <= cntl_(4)) {
                info_(1) = -(7 + K);
                return Step::stop;
            }
            fact_(c) = 1.0f / fact_(c);
            rinfo_ = rinfo_ + 1.0f;
            ++info_(5);
        } else {
            // A column without a pivot keeps nothing: clear what it touched.
            for (std::int32_t p = colStart(j); p <= colEnd(j); ++p) w_(arow_(p)) = 0.0f;
            // Updates may have filled rows outside the column's own pattern, so the L parts of all
            // its U entries are cleared as well.
            for (std::int32_t p = iptru_(K); p >= lptr(K - 1) + 1; --p) {
                const std::int32_t k = irnf_(p);
                for (std::int32_t q = iptru_(k) + 2; q <= iptrl_(k); ++q) w_(irnf_(q)) = 0.0f;
            }
        }
    }
    // The larger of the last positions used in IRNF and in FACT. With IF1 = 50, MF = 4 and NF = 2,
    // the integers end at 55 and the values at 57, so INFO(4) is 57.
    const std::int64_t need = std::max<std::int64_t>(std::int64_t{if1} + s.mf + s.nf - 1, if2);
    info_(4) = static_cast<std::int32_t>(std::min<std::int64_t>(need, kMaxInt32));
    info_(7) = 0;
    denseFactor(if1);
    return Step::goOn;
}

// Entry that can be resumed. When INFO(1) reports a stop for room, the caller enlarges FACT and
// IRNF and calls again with the same hold. DEBG may be null, which turns all switches off.
void ma50bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aval,
            const std::int32_t* arow, const std::int32_t* acolst, const Ma50Cntl& cntl,
            const Ma50Icntl& icntl, std::int32_t* ip, const std::int32_t* iq, std::int32_t np,
            std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
            std::int32_t* iptru, float* w, std::int32_t* iw, Ma50Info& info, float& rinfo,
            std::int32_t /*ndebg*/, const std::int32_t* debg, Ma50bHold& hold,
            services::ErrMsg& err)
{
    Ma50bRun run(m, n, ne, job, aval, arow, acolst, cntl, icntl, ip, iq, np, lfact, fact, irnf,
                 iptrl, iptru, w, iw, info, rinfo, debg, hold, false, err);
    run.run();
}

// Entry that runs to its end in one call: the hold is local, so a shortage leads to counting, and
// the outcome is reported through INFO alone.
void ma50b(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aval,
           const std::int32_t* arow, const std::int32_t* acolst, const Ma50Cntl& cntl,
           const Ma50Icntl& icntl, std::int32_t* ip, const std::int32_t* iq, std::int32_t np,
           std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
           std::int32_t* iptru, float* w, std::int32_t* iw, Ma50Info& info, float& rinfo)
{
    Ma50bHold hold;
    services::ErrMsg err;
    Ma50bRun run(m, n, ne, job, aval, arow, acolst, cntl, icntl, ip, iq, np, lfact, fact, irnf,
                 iptrl, iptru, w, iw, info, rinfo, nullptr, hold, true, err);
    run.run();
}

}  // namespace linear
