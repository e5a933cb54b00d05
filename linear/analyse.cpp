#include "linear/analyse.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "linear/blas.hpp"
#include "linear/blocktimes.hpp"
#include "linear/codes.hpp"
#include "linear/vec1.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace linear {

namespace {

// The offset of the first value in first[0 .. count) (count when there is
// none; nothing is read when count < 1).  The long rows of the active
// matrix make this search a large share of an analysis: sixteen indices are
// compared at a time where SSE2 is there, and a block holding the value is
// searched again one by one, so the first one is found as by a plain loop.
std::int64_t offsetOf(const std::int32_t* first, std::int64_t count, std::int32_t value)
{
    std::int64_t k = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(value);
    for (; k + 16 <= count; k += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(first + k);
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(p), v), _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), v)),
            _mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(p + 2), v), _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), v)));
        if (_mm_movemask_epi8(hit) != 0) break;
    }
#endif
    for (; k < count; ++k)
        if (first[k] == value) return k;
    return std::max<std::int64_t>(count, 0);
}
std::int32_t gRowLimitOverride = 0;
constexpr services::RoutineTrace kTrace{"MA50AG"};
}  // namespace

void setFullSwitchRowLimitForTesting(std::int32_t limit) { gRowLimitOverride = limit; }

std::int32_t fullSwitchRowLimit(std::string_view compilerCode)
{
    const auto code = services::trimmedView(compilerCode);
    return (code == "GF64" || code == "IF64") ? kFullSwitchRowLimit64 : kFullSwitchRowLimitOther;
}

std::int32_t& Ma50aHold::holdInt(int i)
{
    if (i == kHold50aNeed) return need_;
    if (i == kHold50aDispAtRoom) return dispcAtRoom_;
    return stop_;
}

void ma50d(std::int32_t /*la*/, float* aData, std::int32_t* indData, std::int32_t* iptrData,
           std::int32_t nlist, std::int32_t& disp, bool reals)
{
    const Vec1<float> a(aData, reals ? std::max(disp - 1, 0) : 0);
    const Vec1<std::int32_t> ind(indData, std::max(disp - 1, 0)), iptr(iptrData, nlist);
    // Nothing before the first free position moves: the walk starts there.
    // (Lists hold no zero index, so the prefix is whole lists.)  When the
    // arrays run short again and again, most of the used area lies before
    // it, and finding it is a plain search.
    const std::int32_t used = std::max(disp - 1, 0);
    const std::int32_t first =
        static_cast<std::int32_t>(std::find(indData, indData + used, 0) - indData) + 1;
    if (first > used) return;
    // Mark the first entry of every list that starts there or later with
    // minus its number, keeping the entry in the pointer meanwhile.
    for (std::int32_t j = 1; j <= nlist; ++j) {
        const std::int32_t k = iptr(j);
        if (k < first) continue;
        iptr(j) = ind(k);
        ind(k) = -j;
    }
    std::int32_t kn = first - 1;
    for (std::int32_t i = first; i <= disp - 1; ++i) {
        if (ind(i) == 0) continue;
        ++kn;
        if (reals) a(kn) = a(i);
        if (ind(i) < 0) {
            const std::int32_t j = -ind(i);
            ind(i) = iptr(j);
            iptr(j) = kn;
        }
        ind(kn) = ind(i);
    }
    disp = kn + 1;
}

enum class Outcome { goOn, stop };

// One call of the analysis.  The scalars live in the hold object, so that a
// stop for room can return and the next call resume where it stopped.
class Ma50aRun {
public:
    Ma50aRun(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t la, float* a,
             std::int32_t* irn, std::int32_t* jcn, std::int32_t* iq, const Ma50Cntl& cntl,
             const Ma50Icntl& icntl, std::int32_t* ip, std::int32_t& np, std::int32_t* cfirst,
             std::int32_t* lenr, std::int32_t* rprev, std::int32_t* rnext, std::int32_t* rmark,
             std::int32_t* ifirst, std::int32_t* lenc, std::int32_t* cprev, std::int32_t* cnext,
             Ma50Info& info, float& rinfo, bool plain, const std::int32_t* debg, Ma50aHold& s,
             std::string_view compressSetting, std::int32_t compress, float& cpucomp,
             services::ErrMsg& err)
        : m_(m), n_(n), ne_(ne), la_(la), a_(a, la), irn_(irn, la), jcn_(jcn, la), iq_(iq, n),
          ip_(ip, m), cfirst_(cfirst, m), lenr_(lenr, m), rprev_(rprev, m), rnext_(rnext, m),
          rmark_(rmark, m), ifirst_(ifirst, n), lenc_(lenc, n), cprev_(cprev, n),
          cnext_(cnext, n), cntl_(cntl), icntl_(icntl), np_(np), info_(info), rinfo_(rinfo),
          plain_(plain), debg_(debg), s(s), compressSetting_(compressSetting), compress_(compress),
          cpucomp_(cpucomp), err_(err)
    {
        cntl3_ = cntl(3);
        cntl4_ = cntl(4);
        icntl4_ = icntl(4);
        icntl7_ = icntl(7);
    }

    void run();

private:
    [[nodiscard]] bool debug(int k) const { return !plain_ && debg_ != nullptr && debg_[k - 1] != 0; }
    float& a(std::int64_t i) const { return a_(i); }
    std::int32_t& irn(std::int64_t i) const { return irn_(i); }
    std::int32_t& jcn(std::int64_t i) const { return jcn_(i); }

    [[nodiscard]] bool startFresh();
    Outcome choosePivot(bool& none);
    Outcome givenOrderPivot();
    [[nodiscard]] bool searchPivot();
    Outcome eliminate(bool resuming);
    Outcome roomForColumn();
    Outcome roomForRow(std::int32_t i, std::int32_t col);
    Outcome columnSpaceExhausted(std::int64_t& needed);
    Outcome rowSpaceExhausted(std::int32_t i);
    Outcome holdState(std::int64_t needed, bool column, std::int32_t i);
    bool enlargeInstead(bool poor) const;
    void compressColumns();
    void compressRows();
    void finish();
    [[nodiscard]] bool pause();

    void removeColumn(std::int32_t j);
    void insertColumn(std::int32_t j);
    void removeRow(std::int32_t i);
    void insertRow(std::int32_t i);
    void dropFromRow(std::int32_t i, std::int32_t col);
    void emptyRow(std::int32_t i);
    float columnMax(std::int32_t j) const;

    std::int32_t m_, n_, ne_, la_;
    Vec1<float> a_;
    Vec1<std::int32_t> irn_, jcn_, iq_, ip_, cfirst_, lenr_, rprev_, rnext_, rmark_, ifirst_, lenc_,
        cprev_, cnext_;
    const Ma50Cntl& cntl_;
    const Ma50Icntl& icntl_;
    std::int32_t& np_;
    Ma50Info& info_;
    float& rinfo_;
    bool plain_;
    const std::int32_t* debg_;
    Ma50aHold& s;
    std::string_view compressSetting_;
    std::int32_t compress_;
    float& cpucomp_;
    services::ErrMsg& err_;
    float cntl3_ = 0, cntl4_ = 0;
    std::int32_t icntl4_ = 0, icntl7_ = 0;
    float pivotCost_ = 0;
    // The last compression of the column structure or of the row pattern
    // left less than a quarter of LA free (see Ma50aHold).
    bool poorColumns_ = false, poorRows_ = false;
};

// ---- Count lists: a member is always inserted at the head. ----

void Ma50aRun::removeColumn(std::int32_t j)
{
    const std::int32_t prev = cprev_(j), next = cnext_(j);
    if (prev != 0) cnext_(prev) = next;
    else cfirst_(lenc_(j)) = next;
    if (next != 0) cprev_(next) = prev;
}

void Ma50aRun::insertColumn(std::int32_t j)
{
    const std::int32_t next = cfirst_(lenc_(j));
    cnext_(j) = next;
    cprev_(j) = 0;
    if (next != 0) cprev_(next) = j;
    cfirst_(lenc_(j)) = j;
}

void Ma50aRun::removeRow(std::int32_t i)
{
    const std::int32_t prev = rprev_(i), next = rnext_(i);
    if (prev != 0) rnext_(prev) = next;
    else ifirst_(lenr_(i)) = next;
    if (next != 0) rprev_(next) = prev;
}

void Ma50aRun::insertRow(std::int32_t i)
{
    const std::int32_t next = ifirst_(lenr_(i));
    rnext_(i) = next;
    rprev_(i) = 0;
    if (next != 0) rprev_(next) = i;
    ifirst_(lenr_(i)) = i;
}

// Row i loses column col from its pattern: the row's last entry takes its place.
void Ma50aRun::dropFromRow(std::int32_t i, std::int32_t col)
{
    const std::int64_t start = ip_(i);
    const std::int64_t len = lenr_(i);
    if (len < 1) return;
    const std::int64_t k = offsetOf(jcn_.at(start), len, col);
    if (k == len) return;
    const std::int64_t last = start + len - 1;
    jcn(start + k) = jcn(last);
    jcn(last) = 0;
    --lenr_(i);
}

// A row without entries takes the last free position: the first found M.
void Ma50aRun::emptyRow(std::int32_t i)
{
    ip_(i) = -(m_ - s.nempty);
    ++s.nempty;
}

// Largest modulus of column j, the first of equal moduli in storage order.
float Ma50aRun::columnMax(std::int32_t j) const
{
    const std::int32_t p = iq_(j) - 1 + blas::isamax(lenc_(j), a_.at(iq_(j)), 1);
    return std::fabs(a(p));
}

bool Ma50aRun::pause()
{
    return !debug(kDebugPauseBeforeKernel) || debugPause(kTrace, "Called MA50AG. C/R to continue", err_);
}

void Ma50aRun::run()
{
    if (!plain_) {
        if (!pause()) return;
        if (s.stop_ != 0 && s.stop_ != 1 && s.stop_ != 2) {
            kTrace.internal("E-Unexpected value of HoldInt50A(1)", err_);
            return;
        }
    }
    bool resuming = !plain_ && s.stop_ != 0;
    if (resuming) {
        info_(1) = kInfoOk;
    } else if (!startFresh()) {
        return;
    }
    for (;;) {
        if (!resuming) {
            ++s.step;
            if (debug(kDebugPivotSteps)) {
                char line[80];
                std::snprintf(line, sizeof line, "%c [MA50AG. Finding pivot number %9d in block of size %9d.]",
                              s.step == 1 ? ' ' : '+', s.step, n_);
                (void)services::terminalWrite(line);
            }
            // Change to full processing once the active submatrix is dense
            // enough (the product evaluated in single precision, in order).
            if (plain_ || m_ - s.mord <= s.rowLimit) {
                if (static_cast<float>(s.neact) >= s.c1 * static_cast<float>(n_ - s.ncord) * static_cast<float>(m_ - s.mord))
                    break;
            }
            bool none = false;
            if (choosePivot(none) == Outcome::stop) return;
            if (none) break;
        }
        if (eliminate(resuming) == Outcome::stop) return;
        resuming = false;
        if (s.step < n_) {
            s.neact -= s.nremoved;
            continue;
        }
        break;
    }
    finish();
}

bool Ma50aRun::startFresh()
{
    info_(1) = kInfoOk;
    info_(2) = 0;
    info_(3) = ne_;
    info_(4) = ne_;
    info_(5) = 0;
    info_(6) = 0;
    info_(7) = 0;
    rinfo_ = 0.0f;
    if (m_ < 1 || n_ < 1) {
        info_(1) = kInfoBadOrder;
        return false;
    }
    if (ne_ < 1) {
        info_(1) = kInfoNoEntries;
        return false;
    }
    if (la_ < ne_) {
        info_(1) = kInfoArraysTooSmall;
        return false;
    }
    const std::int32_t stop = s.stop_;
    s = Ma50aHold{};
    s.stop_ = stop;
    s.u = cntl_(2);
    if (!std::islessequal(s.u, 1.0f)) s.u = 1.0f;   // NaN as 1 by a quiet comparison: the run's arithmetic check reads the flags
    if (s.u < 0.0f) s.u = 0.0f;
    s.c1 = cntl_(1);
    if (!std::islessequal(s.c1, 1.0f)) s.c1 = 1.0f;
    s.limit = icntl4_ == 0 ? n_ : icntl4_;
    s.rowLimit = kMaxInt32;
    if (!plain_) {
        std::string code = services::blanks(6);
        services::zvccmp(code, err_);
        if (kTrace.failed(err_)) return false;
        s.rowLimit = gRowLimitOverride > 0 ? gRowLimitOverride : fullSwitchRowLimit(code);
    }

    // Column lengths; with a drop tolerance the small entries go at once.
    for (std::int32_t j = 1; j <= n_; ++j) lenc_(j) = (j < n_ ? iq_(j + 1) : ne_ + 1) - iq_(j);
    if (cntl3_ > 0.0f) {
        std::int32_t w = 0;
        for (std::int32_t j = 1; j <= n_; ++j) {
            const std::int32_t start = iq_(j), len = lenc_(j);
            iq_(j) = w + 1;
            for (std::int32_t p = start; p < start + len; ++p) {
                if (std::fabs(a(p)) >= cntl3_) {
                    ++w;
                    a(w) = a(p);
                    irn(w) = irn(p);
                } else {
                    ++info_(6);
                }
            }
            lenc_(j) = w + 1 - iq_(j);
        }
        s.neact = w;
    } else {
        s.neact = ne_;
    }
    if (icntl7_ == 2) {
        for (std::int32_t i = 1; i <= m_; ++i) rnext_(i) = ip_(i);
        if (icntl4_ != 1) {
            info_(1) = kMa50aBadControls;
            return false;
        }
    }
    s.dispc = s.neact + 1;
    s.dispr = s.neact + 1;

    // The row structure: indices only, rows in increasing index.
    for (std::int32_t i = 1; i <= m_; ++i) {
        lenr_(i) = 0;
        rmark_(i) = 0;
    }
    for (std::int32_t j = 1; j <= n_; ++j)
        for (std::int32_t p = iq_(j); p < iq_(j) + lenc_(j); ++p) ++lenr_(irn(p));
    std::int32_t next = 1;
    for (std::int32_t i = 1; i <= m_; ++i) {
        next += lenr_(i);
        ip_(i) = next;
    }
    for (std::int32_t j = 1; j <= n_; ++j) {
        for (std::int32_t p = iq_(j); p < iq_(j) + lenc_(j); ++p) {
            const std::int32_t i = irn(p);
            if (rmark_(i) == j) {
                info_(1) = kMa50DuplicateEntry;
                return false;
            }
            rmark_(i) = j;
            --ip_(i);
            jcn(ip_(i)) = j;
        }
    }
    for (std::int32_t i = 1; i <= m_; ++i) rmark_(i) = 0;
    for (std::int32_t l = 1; l <= m_; ++l) cfirst_(l) = 0;
    if (icntl4_ <= 0)
        for (std::int32_t l = 1; l <= n_; ++l) ifirst_(l) = 0;
    for (std::int32_t i = m_; i >= 1; --i) {
        if (lenr_(i) == 0) emptyRow(i);
        else if (icntl4_ <= 0) insertRow(i);
    }
    for (std::int32_t j = n_; j >= 1; --j) {
        if (lenc_(j) > 0) {
            insertColumn(j);
        } else if (icntl7_ != 2) {
            ++s.ncord;
            iq_(j) = -s.ncord;
        }
    }
    s.step = 0;
    s.nefac = 0;
    s.mord = 0;
    s.mincnt = 1;
    return true;
}

Outcome Ma50aRun::choosePivot(bool& none)
{
    s.pivcol = 0;
    s.pivrow = 0;
    s.pivpos = 0;
    pivotCost_ = 0.0f;
    if (icntl7_ == 2) return givenOrderPivot();
    if (!searchPivot()) {
        if (err_.isError()) return Outcome::stop;
        // No acceptable pivot: the rest is the full block.
        none = true;
        info_(1) += kMa50aWarnNoDiagonalPivot;
        if (!plain_) {
            services::zvto2(R"( [Information from %t: no suitable diagonal pivot found,)",
                            R"(\n   so switched to full matrix processing. INFO(1)=%i.)", "MA50AG", "",
                            info_(1), 0, err_);
            if (kTrace.failed(err_)) return Outcome::stop;
            services::zvto2(R"(  Full submatrix has %i rows in a %t block with %i rows.])", R"(\x)",
                            "diagonal", "", m_ - s.mord, m_, err_);
            if (kTrace.failed(err_)) return Outcome::stop;
        }
    }
    return Outcome::goOn;
}

Outcome Ma50aRun::givenOrderPivot()
{
    const std::int32_t j = ifirst_(s.step);
    if (j < 1 || j > n_ || iq_(j) < 0) {
        info_(1) = kMa50aBadColumnOrder;
        return Outcome::stop;
    }
    s.pivcol = j;
    if (lenc_(j) == 0) return Outcome::goOn;
    const float amax = columnMax(j);
    if (amax <= cntl4_) return Outcome::goOn;
    const float t = std::max(s.u * amax, cntl4_);
    std::int32_t rank = 0;
    for (std::int32_t p = iq_(j); p < iq_(j) + lenc_(j); ++p) {
        const std::int32_t i = irn(p);
        if (std::fabs(a(p)) < t) continue;
        if (s.pivrow == 0 || rnext_(i) < rank) {
            s.pivrow = i;
            s.pivpos = p;
            rank = rnext_(i);
        }
    }
    if (s.pivrow != 0)
        pivotCost_ = static_cast<float>(lenc_(j) - 1) * static_cast<float>(lenr_(s.pivrow) - 1);
    return Outcome::goOn;
}

// Markowitz search with the threshold test.  True with a pivot column (and a
// pivot row, or none when the column is taken without a pivot); false when
// nothing acceptable was found or an internal check failed.
bool Ma50aRun::searchPivot()
{
    const std::int32_t rowsLeft = m_ - s.mord;
    for (; s.mincnt <= rowsLeft; ++s.mincnt) {
        if (cfirst_(s.mincnt) != 0) break;
        if (icntl4_ <= 0 && s.mincnt <= n_ && ifirst_(s.mincnt) != 0) break;
    }
    if (s.mincnt > rowsLeft) return false;
    float bestCost = static_cast<float>(m_) * static_cast<float>(n_);
    float bestRatio = 0.0f;
    std::int32_t searched = 0;
    auto take = [&](std::int32_t i, std::int32_t j, std::int32_t p, float cost) {
        s.pivrow = i;
        s.pivcol = j;
        s.pivpos = p;
        pivotCost_ = cost;
    };
    for (std::int32_t l = s.mincnt; l <= rowsLeft; ++l) {
        const float g = static_cast<float>(l - 1);
        if (icntl4_ <= 0 && bestCost <= g * g) break;
        for (std::int32_t j = cfirst_(l); j != 0; j = cnext_(j)) {
            if (!plain_ && iq_(j) < 0) {
                kTrace.internal("E-Expect IQ(J) positive here", err_);
                return false;
            }
            const float amax = columnMax(j);
            if (amax <= cntl4_) {
                take(0, j, 0, 0.0f);
                return true;
            }
            const float t = std::max(s.u * amax, cntl4_);
            std::int32_t first = iq_(j), last = iq_(j) + lenc_(j) - 1;
            if (icntl7_ == 1) {
                std::int32_t at = 0;
                for (std::int32_t p = first; p <= last; ++p)
                    if (irn(p) == j) at = p;
                if (at == 0) continue;   // no diagonal entry: not counted
                first = last = at;
            }
            for (std::int32_t p = first; p <= last; ++p) {
                const float v = std::fabs(a(p));
                if (v < t) continue;
                const std::int32_t i = irn(p);
                const float c = g * static_cast<float>(lenr_(i) - 1);
                if (c > bestCost) continue;
                const float r = v / amax;
                if (c == bestCost && r <= bestRatio) continue;
                bestCost = c;
                bestRatio = r;
                take(i, j, p, c);
                if (icntl4_ <= 0 && c <= g * g) return true;
            }
            ++searched;
            if (searched >= s.limit && bestRatio > 0.0f) return true;
        }
        if (icntl4_ > 0) continue;
        if (bestCost <= g * (g + 1.0f)) break;
        if (n_ - s.ncord < l) continue;
        for (std::int32_t i = ifirst_(l); i != 0; i = rnext_(i)) {
            std::int64_t first = ip_(i), last = std::int64_t{ip_(i)} + lenr_(i) - 1;
            if (icntl7_ == 1) {
                std::int64_t at = 0;
                for (std::int64_t q = first; q <= last; ++q)
                    if (jcn(q) == i) at = q;
                if (at == 0) continue;
                first = last = at;
            }
            for (std::int64_t q = first; q <= last; ++q) {
                const std::int32_t j = jcn(q);
                const float c = g * static_cast<float>(lenc_(j) - 1);
                if (!(c < bestCost)) continue;
                const float amax = columnMax(j);
                std::int32_t at = iq_(j);
                for (std::int32_t p = iq_(j); p < iq_(j) + lenc_(j); ++p)
                    if (irn(p) == i) {
                        at = p;
                        break;
                    }
                if (amax <= cntl4_) {
                    take(0, j, 0, 0.0f);
                    return true;
                }
                const float v = std::fabs(a(at));
                if (v >= s.u * amax) {
                    bestCost = c;
                    bestRatio = v / amax;
                    take(i, j, at, c);
                    if (c <= g * (g + 1.0f)) return true;
                }
            }
        }
    }
    return bestRatio > 0.0f;
}

// One elimination step on pivot column p (and pivot row q, if any).  On a
// resumed call it re-enters at the room search that stopped.
Outcome Ma50aRun::eliminate(bool resuming)
{
    const std::int32_t p = s.pivcol;
    const std::int32_t q = s.pivrow;
    if (resuming) {
        const std::int32_t which = s.stop_;
        s.stop_ = 0;
        if (which == 1) {
            if (std::int64_t{lenc_(s.j)} + s.ifill + s.dispc > std::int64_t{la_} + 1 && compress_ == 0) {
                kTrace.internal("E-Reallocation does not solve col problem", err_);
                return Outcome::stop;
            }
            s.dispc = s.dispcAtRoom_;
            goto resumeColumn;
        }
        if (std::int64_t{lenr_(s.fillRow)} + s.dispr > la_ && compress_ == 0) {
            kTrace.internal("E-Reallocation does not solve row problem", err_);
            return Outcome::stop;
        }
        goto resumeRow;
    }

    s.b = iq_(p);
    s.e = s.b + lenc_(p) - 1;
    s.nremoved = lenc_(p) + (q != 0 ? lenr_(q) - 1 : 0);
    s.nefac += lenc_(p);
    ++s.ncord;
    s.colpos = s.ncord;
    if (icntl4_ <= 0)
        for (std::int32_t k = s.b; k <= s.e; ++k) removeRow(irn(k));
    if (q == 0) {
        if (cntl3_ > 0.0f) s.ndiscard += lenc_(p);
        if (lenc_(p) > 0) removeColumn(p);
    } else {
        s.nefac += lenr_(q) - 1;
        rinfo_ = rinfo_ + 2.0f * pivotCost_ + static_cast<float>(lenr_(q));
        for (std::int64_t k = ip_(q); k < std::int64_t{ip_(q)} + lenr_(q); ++k) removeColumn(jcn(k));
        if (s.pivpos != s.b) {
            std::swap(a(s.pivpos), a(s.b));
            std::swap(irn(s.pivpos), irn(s.b));
        }
    }
    for (std::int32_t k = s.b + 1; k <= s.e; ++k) rmark_(irn(k)) = k - s.b;
    for (std::int32_t k = s.b; k <= s.e; ++k) dropFromRow(irn(k), p);

    if (q != 0) {
        s.jj = ip_(q);
        s.jjEnd = std::int64_t{ip_(q)} + lenr_(q) - 1;
        for (; s.jj <= s.jjEnd; ++s.jj) {
            s.j = jcn(s.jj);
            {
                // Take row q's entry out of column j.
                const std::int32_t start = iq_(s.j);
                const std::int32_t last = start + lenc_(s.j) - 1;
                const std::int32_t at =
                    last > start ? start + static_cast<std::int32_t>(offsetOf(irn_.at(start), last - start, q)) : last;
                const float v = a(at);
                a(at) = a(last);
                irn(at) = irn(last);
                irn(last) = 0;
                --lenc_(s.j);
                if (s.e == s.b) continue;
                s.mult = -v / a(s.b);
            }
            {
                // The bounds, the multiplier and the pivot column in locals:
                // the stores into the marks and the values would otherwise
                // make the compiler load them again at every entry.
                std::int32_t updated = 0;
                const std::int32_t start = iq_(s.j);
                const std::int32_t end = start + lenc_(s.j);
                const float mult = s.mult;
                const float* const pivotColumn = a_.at(s.b);   // a(s.b + r)
                std::int32_t* const mark = rmark_.at(1);         // rmark_(i)
                for (std::int32_t k = start; k < end; ++k) {
                    const std::int32_t i = irn(k);
                    const std::int32_t r = mark[i - 1];
                    if (r <= 0) continue;
                    a(k) = a(k) + mult * pivotColumn[r];
                    mark[i - 1] = -r;
                    ++updated;
                }
                if (cntl3_ > 0.0f) {
                    std::int32_t w = start, dropped = 0;
                    const std::int32_t end = start + lenc_(s.j);
                    for (std::int32_t k = start; k < end; ++k) {
                        if (std::fabs(a(k)) >= cntl3_) {
                            a(w) = a(k);
                            irn(w) = irn(k);
                            ++w;
                        } else {
                            dropFromRow(irn(k), s.j);
                            ++dropped;
                        }
                    }
                    for (std::int32_t k = w; k < end; ++k) irn(k) = 0;
                    lenc_(s.j) -= dropped;
                    s.neact -= dropped;
                    info_(6) += dropped;
                }
                s.ifill = (s.e - s.b) - updated;
                s.neact += s.ifill;
                info_(3) = std::max(info_(3), s.neact + lenc_(s.j));
                if (s.ifill == 0) {
                    for (std::int32_t k = s.b + 1; k <= s.e; ++k) rmark_(irn(k)) = -rmark_(irn(k));
                    continue;
                }
            }
            s.ndropped = 0;
        resumeColumn:
            if (roomForColumn() == Outcome::stop) return Outcome::stop;
            s.fillAt = iq_(s.j) + lenc_(s.j);
            for (s.kk = s.b + 1; s.kk <= s.e; ++s.kk) {
                s.fillRow = irn(s.kk);
                info_(3) = std::max(info_(3), s.neact + lenr_(s.fillRow) + 1);
                if (rmark_(s.fillRow) < 0) {
                    rmark_(s.fillRow) = -rmark_(s.fillRow);
                    continue;
                }
                {
                    const float fv = s.mult * a(s.kk);
                    if (std::fabs(fv) < cntl3_) {
                        ++s.ndropped;
                        continue;
                    }
                    a(s.fillAt) = fv;
                    irn(s.fillAt) = s.fillRow;
                    ++s.fillAt;
                }
            resumeRow:
                if (roomForRow(s.fillRow, s.j) == Outcome::stop) return Outcome::stop;
            }
            info_(6) += s.ndropped;
            s.neact -= s.ndropped;
            for (std::int32_t k = s.fillAt; k < iq_(s.j) + lenc_(s.j) + s.ifill; ++k) irn(k) = 0;
            lenc_(s.j) += s.ifill - s.ndropped;
        }
        // Row q is done: its columns go back into the count lists.
        for (std::int64_t k = ip_(q); k < std::int64_t{ip_(q)} + lenr_(q); ++k) {
            const std::int32_t j = jcn(k);
            jcn(k) = 0;
            if (lenc_(j) > 0) {
                insertColumn(j);
                s.mincnt = std::min(s.mincnt, lenc_(j));
            } else if (icntl7_ != 2) {
                ++s.ncord;
                iq_(j) = -s.ncord;
            }
        }
        lenr_(q) = 0;
        rmark_(q) = 0;
        irn(s.b) = 0;
        ++s.mord;
        ip_(q) = -s.mord;
        ++s.b;
    }
    for (std::int32_t k = s.b; k <= s.e; ++k) {
        const std::int32_t i = irn(k);
        rmark_(i) = 0;
        irn(k) = 0;
        if (lenr_(i) == 0) {
            emptyRow(i);
        } else if (icntl4_ <= 0) {
            insertRow(i);
            s.mincnt = std::min(s.mincnt, lenr_(i));
        }
    }
    iq_(p) = -s.colpos;
    return Outcome::goOn;
}

// Room for s.ifill more entries after column s.j: free positions next to
// it first, then a move down, then a move to the end of the used area.
Outcome Ma50aRun::roomForColumn()
{
    s.dispcAtRoom_ = s.dispc;
    const std::int32_t j = s.j;
    const std::int64_t start = iq_(j);
    const std::int64_t f = start + lenc_(j) - 1;
    const std::int64_t want = f + s.ifill;
    std::int64_t occupied = 0;
    for (std::int64_t k = f + 1; k <= std::min<std::int64_t>(s.dispc - 1, want); ++k)
        if (irn(k) != 0) {
            occupied = k;
            break;
        }
    std::int64_t shortfall = 0;
    if (occupied == 0) {
        if (want < s.dispc) return Outcome::goOn;
        if (want <= la_) {
            s.dispc = static_cast<std::int32_t>(want + 1);
            return Outcome::goOn;
        }
        // The column ends the used area and the area ends at LA: the
        // positions taken into it are cleared, since positions beyond the
        // used area may hold anything.
        for (std::int64_t k = s.dispc; k <= la_; ++k) irn(k) = 0;
        s.dispc = la_ + 1;
        shortfall = want + 1 - la_;
    } else {
        shortfall = want + 1 - occupied;
    }
    bool metOccupied = false;
    bool free = start - shortfall >= 1;
    for (std::int64_t k = start - 1; k >= std::max<std::int64_t>(start - shortfall, 1); --k)
        if (irn(k) != 0) {
            free = false;
            metOccupied = true;
            break;
        }
    if (free) {
        const std::int64_t to = start - shortfall;
        for (std::int64_t k = 0; k < lenc_(j); ++k) {
            a(to + k) = a(start + k);
            irn(to + k) = irn(start + k);
        }
        for (std::int64_t k = std::max(start, to + lenc_(j)); k <= f; ++k) irn(k) = 0;
        iq_(j) = static_cast<std::int32_t>(to);
        return Outcome::goOn;
    }
    // Move to the end of the used area.
    if (!plain_ && !metOccupied && services::trimmedView(compressSetting_) == "no")
        info_(3) = static_cast<std::int32_t>(std::min<std::int64_t>(
            std::max<std::int64_t>(info_(3), std::int64_t{lenc_(j)} + s.ifill + s.dispc), kMaxInt32));
    std::int64_t needed = std::int64_t{lenc_(j)} + s.ifill + s.dispc;
    if (needed > std::int64_t{la_} + 1) {
        if (columnSpaceExhausted(needed) == Outcome::stop) return Outcome::stop;
    }
    const std::int64_t from = iq_(j);
    for (std::int64_t k = 0; k < lenc_(j); ++k) {
        a(s.dispc + k) = a(from + k);
        irn(s.dispc + k) = irn(from + k);
        irn(from + k) = 0;
    }
    iq_(j) = s.dispc;
    s.dispc += lenc_(j) + s.ifill;
    return Outcome::goOn;
}

// Row i receives column index col.  A row that ends the used area grows at
// its end or moves; it never starts one position earlier instead, so that
// the order of its pattern, which decides later ties, does not depend on how
// long the arrays happen to be: an analysis resumed after enlargement gives
// the result of one call with the larger arrays.
Outcome Ma50aRun::roomForRow(std::int32_t i, std::int32_t col)
{
    const std::int64_t x = std::int64_t{ip_(i)} + lenr_(i);
    if (x < s.dispr && jcn(x) == 0) {
        jcn(x) = col;
    } else if (x >= s.dispr && s.dispr <= la_) {
        ++s.dispr;
        jcn(x) = col;
    } else if (x < s.dispr && ip_(i) > 1 && jcn(ip_(i) - 1) == 0) {
        --ip_(i);
        jcn(ip_(i)) = col;
    } else {
        if (!plain_ && services::trimmedView(compressSetting_) == "no")
            info_(3) = static_cast<std::int32_t>(std::min<std::int64_t>(
                std::max<std::int64_t>(info_(3), std::int64_t{lenr_(i)} + s.dispr), kMaxInt32));
        if (std::int64_t{lenr_(i)} + s.dispr > la_) {
            if (rowSpaceExhausted(i) == Outcome::stop) return Outcome::stop;
        }
        const std::int64_t from = ip_(i);
        for (std::int64_t k = 0; k < lenr_(i); ++k) {
            jcn(s.dispr + k) = jcn(from + k);
            jcn(from + k) = 0;
        }
        ip_(i) = s.dispr;
        jcn(std::int64_t{s.dispr} + lenr_(i)) = col;
        s.dispr += lenr_(i) + 1;
    }
    ++lenr_(i);
    return Outcome::goOn;
}

// The column structure without its holes.  A list with no entries and a
// positive start may share that start with another list, which the
// compression cannot tell apart: such columns (columns kept for their turn
// in a given order) are left out and then given the first free position.
void Ma50aRun::compressColumns()
{
    for (std::int32_t j = 1; j <= n_; ++j)
        if (iq_(j) > 0 && lenc_(j) == 0) iq_(j) = 0;
    ma50d(la_, a_.at(1), irn_.at(1), iq_.at(1), n_, s.dispc, true);
    for (std::int32_t j = 1; j <= n_; ++j)
        if (iq_(j) == 0) iq_(j) = s.dispc;
    // The pivot column may have moved.
    s.b = iq_(s.pivcol);
    s.e = s.b + lenc_(s.pivcol) - 1;
}

// The row patterns without their holes; the pattern of the pivot row, being
// walked, is followed to its new place.
void Ma50aRun::compressRows()
{
    const std::int32_t q = s.pivrow;
    const std::int64_t offset = s.jj - ip_(q);
    for (std::int32_t i = 1; i <= m_; ++i)
        if (ip_(i) > 0 && lenr_(i) == 0) ip_(i) = 0;
    ma50d(la_, a_.at(1), jcn_.at(1), ip_.at(1), m_, s.dispr, false);
    for (std::int32_t i = 1; i <= m_; ++i)
        if (ip_(i) == 0) ip_(i) = s.dispr;
    s.jj = ip_(q) + offset;
    s.jjEnd = std::int64_t{ip_(q)} + lenr_(q) - 1;
}

// Whether this shortage is met by a compression: "yes" always, "few" for
// the first five shortages of a block, "no " never.
[[nodiscard]] static bool compressNow(std::string_view setting, std::int32_t shortages)
{
    const auto v = services::trimmedView(setting);
    if (v == "yes") return true;
    if (v == "few") return shortages <= 5;
    return false;
}

// Whether a shortage goes back for enlargement although a compression is
// allowed: the caller prefers enlarging, or the last compression of the
// same structure bought too little room.
bool Ma50aRun::enlargeInstead(bool poor) const
{
    if (plain_ || debug(kDebugNoGrowth) || s.roomToEnlarge == nullptr) return false;
    return (s.enlargeRatherThanCompress || poor) && s.roomToEnlarge();
}

// After a compression: less than a quarter of LA free is a poor one.
static bool poorYield(std::int64_t la, std::int64_t disp) { return 4 * (la + 1 - disp) < la; }

Outcome Ma50aRun::columnSpaceExhausted(std::int64_t& needed)
{
    ++info_(2);
    bool compressIt = plain_ || compressNow(compressSetting_, info_(2));
    if (compressIt && debug(kDebugSuppressCompression) && compress_ != 0) {
        services::zvto(R"(  [Suppressing next compression - DEBG(121) is set.])", err_);
        if (kTrace.failed(err_)) return Outcome::stop;
        compressIt = false;
    }
    if (compressIt && enlargeInstead(poorColumns_)) compressIt = false;
    if (compressIt) {
        const float before = plain_ ? 0.0f : services::zvcpu();
        compressColumns();
        ++s.compressions;
        poorColumns_ = poorYield(la_, s.dispc);
        if (!plain_) cpucomp_ += services::zvcpu() - before;
        // What was the end of the used area before this search is now the
        // end after the compression.
        s.dispcAtRoom_ = s.dispc;
        needed = std::int64_t{lenc_(s.j)} + s.ifill + s.dispc;
        if (needed <= std::int64_t{la_} + 1) return Outcome::goOn;
    }
    info_(3) = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(info_(3), needed), kMaxInt32));
    if (plain_ || debug(kDebugNoGrowth)) {
        info_(1) = kInfoArraysTooSmall;
        return Outcome::stop;
    }
    return holdState(needed, true, 0);
}

Outcome Ma50aRun::rowSpaceExhausted(std::int32_t i)
{
    ++info_(2);
    bool compressIt = plain_ || compressNow(compressSetting_, info_(2));
    if (compressIt && debug(kDebugSuppressCompression) && compress_ != 0) {
        services::zvto(R"(  [Suppressing next compression - DEBG(121) is set.])", err_);
        if (kTrace.failed(err_)) return Outcome::stop;
        compressIt = false;
    }
    if (compressIt && enlargeInstead(poorRows_)) compressIt = false;
    std::int64_t needed = std::int64_t{lenr_(i)} + s.dispr;
    if (compressIt) {
        const float before = plain_ ? 0.0f : services::zvcpu();
        compressRows();
        ++s.compressions;
        poorRows_ = poorYield(la_, s.dispr);
        if (!plain_) cpucomp_ += services::zvcpu() - before;
        needed = std::int64_t{lenr_(i)} + s.dispr;
        if (needed <= la_) return Outcome::goOn;
    }
    info_(3) = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(info_(3), needed), kMaxInt32));
    if (plain_ || debug(kDebugNoGrowth)) {
        info_(1) = kInfoArraysTooSmall;
        return Outcome::stop;
    }
    return holdState(needed, false, i);
}

// Return for larger arrays.  The needed length is a 64-bit sum: a length
// beyond 2^31 - 1 cannot be given to the caller and ends the analysis.
Outcome Ma50aRun::holdState(std::int64_t needed, bool column, std::int32_t i)
{
    info_(1) = kMa50StoppedForRoom;
    s.stop_ = column ? 1 : 2;
    if (needed <= kMaxInt32) {
        s.need_ = static_cast<std::int32_t>(needed);
        return Outcome::stop;
    }
    s.need_ = 0;
    services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                    "  calculating minimum size of MMNZ for LU decomposition.", 0, err_);
    if (kTrace.failed(err_)) return Outcome::stop;
    services::zvto1(R"( Sorry, that means that you cannot access enough memory\n%t)",
                    "  to complete the LU decomposition.", 0, err_);
    if (kTrace.failed(err_)) return Outcome::stop;
    manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err_);
    if (kTrace.failed(err_)) return Outcome::stop;
    if (column) {
        services::zvtog("t", 0, R"( [The three integers summed were DISPC=%i, LENC(J)=%i and)",
                        R"( IFILL=%r.])", R"(\x)", "", "", "", s.dispc, lenc_(s.j),
                        static_cast<float>(s.ifill), 0.0f, err_);
    } else {
        services::zvto2(R"( [The two integers added were DISPR=%i and LENR(I)=%i.])", R"(\x)", "", "",
                        s.dispr, lenr_(i), err_);
    }
    if (kTrace.failed(err_)) return Outcome::stop;
    s.stop_ = 0;
    kTrace.fail("E-MinMMNZ too large", err_);
    return Outcome::stop;
}

void Ma50aRun::finish()
{
    const std::int32_t mleft = m_ - s.mord;
    const std::int32_t nleft = n_ - s.ncord;
    info_(5) = s.mord + std::min(nleft, mleft - s.nempty);
    for (std::int64_t k = 1; k <= std::min(mleft, nleft); ++k)
        rinfo_ = rinfo_ + static_cast<float>(mleft - k + 1) + static_cast<float>(2 * (mleft - k) * (nleft - k));
    np_ = s.ncord;
    // The factor length in 64 bits: a value beyond 2^31 - 1 is refused, never
    // stored wrapped.
    const std::int64_t info4 = std::int64_t{s.nefac} + 2 * std::int64_t{m_} + 2 +
                               std::max(std::int64_t{nleft} + mleft, std::int64_t{nleft} * mleft);
    info_(4) = static_cast<std::int32_t>(std::min<std::int64_t>(info4, kMaxInt32));
    if (!plain_ && mleft >= 46340) {
        services::zvto2(R"(\n \%\%WARNING. May have integer overflow calculating INFO(4))",
                        R"(\n     since M-MORD=%i in routine %t.)", "MA50AG", "", mleft, 0, err_);
        if (kTrace.failed(err_)) return;
        services::zvwrnAdd(1);
        err_.set("W-May have integer overflow calculating INFO(4) in MA50AG");
    }
    if (!plain_ && info4 > kMaxInt32) {
        services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                        "  calculating minimum size of MMNZ for LU decomposition.", 0, err_);
        if (kTrace.failed(err_)) return;
        services::zvto1(R"( Sorry, that means that you cannot access enough memory\n%t)",
                        "  to complete the LU decomposition.", 0, err_);
        if (kTrace.failed(err_)) return;
        manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err_);
        if (kTrace.failed(err_)) return;
        kTrace.fail("E-MinMMNZ too large", err_);
        return;
    }
    info_(6) += s.ndiscard;
    info_(7) = mleft;
    std::int32_t next = s.mord;
    for (std::int32_t i = 1; i <= m_; ++i) {
        if (ip_(i) < 0) ip_(i) = -ip_(i);
        else ip_(i) = ++next;
    }
    next = s.ncord;
    for (std::int32_t j = 1; j <= n_; ++j) {
        if (iq_(j) < 0) iq_(j) = -iq_(j);
        else iq_(j) = ++next;
    }
    for (std::int32_t j = 1; j <= n_; ++j) cprev_(iq_(j)) = j;
    for (std::int32_t k = 1; k <= n_; ++k) iq_(k) = cprev_(k);
    if (info_(5) < std::min(m_, n_)) info_(1) += kMa50WarnRankDeficient;
}

void ma50ag(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t la, float* a,
            std::int32_t* irn, std::int32_t* jcn, std::int32_t* iq, const Ma50Cntl& cntl,
            const Ma50Icntl& icntl, std::int32_t* ip, std::int32_t& np, std::int32_t* cfirst,
            std::int32_t* lenr, std::int32_t* rprev, std::int32_t* rnext, std::int32_t* rmark,
            std::int32_t* ifirst, std::int32_t* lenc, std::int32_t* cprev, std::int32_t* cnext,
            Ma50Info& info, float& rinfo, std::int32_t /*unused*/, const std::int32_t* debg,
            Ma50aHold& hold, std::string_view compressma48a, std::int32_t compress,
            float& cpucomp, services::ErrMsg& err)
{
    Ma50aRun run(m, n, ne, la, a, irn, jcn, iq, cntl, icntl, ip, np, cfirst, lenr, rprev, rnext,
                 rmark, ifirst, lenc, cprev, cnext, info, rinfo, false, debg, hold, compressma48a,
                 compress, cpucomp, err);
    run.run();
}

void ma50a(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t la, float* a,
           std::int32_t* irn, std::int32_t* jcn, std::int32_t* iq, const Ma50Cntl& cntl,
           const Ma50Icntl& icntl, std::int32_t* ip, std::int32_t& np, std::int32_t* cfirst,
           std::int32_t* lenr, std::int32_t* rprev, std::int32_t* rnext, std::int32_t* rmark,
           std::int32_t* ifirst, std::int32_t* lenc, std::int32_t* cprev, std::int32_t* cnext,
           Ma50Info& info, float& rinfo)
{
    Ma50aHold hold;
    float cpucomp = 0.0f;
    services::ErrMsg err;
    Ma50aRun run(m, n, ne, la, a, irn, jcn, iq, cntl, icntl, ip, np, cfirst, lenr, rprev, rnext,
                 rmark, ifirst, lenc, cprev, cnext, info, rinfo, true, nullptr, hold, "yes", 0,
                 cpucomp, err);
    run.run();
}

}  // namespace linear
