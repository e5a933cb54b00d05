// Per-pass statement selection.
#include "statements/selection.hpp"
#include "services/debugswitches.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace statements {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQRFTD"};

// Working store kept from call to call, so that a pass after the first
// allocates nothing unless the tables have grown.
struct SelectionWork {
    // The lists lie end to end in CSRIG, so entry k of statement ig is csrig(listStart + k) with k
    // from 1. List lengths 2 and 3 give starts 0 and 2, and the second statement's first entry is
    // then csrig(3).
    std::vector<std::int64_t> listStart;   // first CSRIG entry of each statement, from 0
    std::vector<std::int32_t> writeNumber; // k of WRVLTP(k) for each "wr" statement
    std::vector<char> kind;                // statement kind as one letter (below)
    // Reset to 'n' by prepare(), then compared by forward() to tell whether a walk selected
    // something new.
    std::vector<char> forwardLetter;       // DOIG after the last forward walk
    // Link keys of two-entry reads: open addressing, key -> latest
    // selected statement (0: none yet).
    std::vector<std::int32_t> linkKey;
    std::vector<std::int32_t> linkLast;
    std::vector<char> linkUsed;
    std::vector<std::int64_t> mvcStart;    // first CSMVC entry of each variable
    std::vector<std::string> csrc;         // the CSRC header, one letter a coefficient
};

SelectionWork& work()
{
    static SelectionWork w;
    // The reset hook is registered through a static, so it is added once however often work() is
    // called. After a reset the vectors are empty and ensure() sizes them again.
    static const bool registered = registerReset([] { w = SelectionWork{}; });
    (void)registered;
    return w;
}

// Grows a vector when it is too short and never shrinks it, so old contents can remain and callers
// must refill the part they read. False means that the room could not be had.
template <class T>
[[nodiscard]] bool ensure(std::vector<T>& v, std::int64_t n)
{
    if (static_cast<std::int64_t>(v.size()) >= n) return true;
    return tryAllocate(v, n);
}

// Multiplicative hash on the key as an unsigned number, so that negative keys wrap instead of
// overflowing. The mask must be a power of two less one.
std::size_t slot(std::int32_t key, std::size_t mask)
{
    auto h = static_cast<std::uint32_t>(key) * 2654435761u;
    return static_cast<std::size_t>(h) & mask;
}

// The pass being selected for.
struct Pass {
    bool prelim = false;
    bool pp1 = false, pp2 = false, pp3 = false;
    bool first = false;   // FSTPAS
    [[nodiscard]] bool ordinary() const { return !prelim && !pp1 && !pp2 && !pp3; }
};

// One selection, in the order prepare(), markNeeds(), then rounds of backward(), linkReads() and,
// where the pass wants it, forward(). The steps work on each other's results mainly through DOIG
// and CSCALC: a 'y' set by one is what the next looks for.
class Selector {
public:
    Selector(const PassSwitches& sw, const Pass& pass, SelectionWork& w)
        : sw_(sw), pass_(pass), w_(w), t1_(tables::hsinc1()), t5_(tables::hsinc5())
    {
    }

    [[nodiscard]] bool prepare(ErrMsg& err);
    void markNeeds();
    [[nodiscard]] bool backward(ErrMsg& err);
    void linkReads();
    [[nodiscard]] bool forward();

private:
    // k counts from 1 and is not checked against the list length; callers look at ncsrig first.
    std::int32_t entry(std::int32_t ig, std::int32_t k) const
    {
        return t5_.csrig(w_.listStart[static_cast<std::size_t>(ig)] + k);
    }
    // The statement's kind: 'r' read, 'f' formula, 'w' write, 'd' display,
    // 's' set, 'z' zero-divide default, blank any other.
    char kindOf(std::int32_t ig) const { return w_.kind[static_cast<std::size_t>(ig)]; }
    [[nodiscard]] bool isMapping(std::int32_t c) const
    {
        return c >= 1 && c <= t1_.numcs && t1_.csmpdm(c) > 0 && t1_.csmpcd(c) > 0;
    }
    [[nodiscard]] bool calculated(std::int32_t c) const { return c >= 1 && c <= t1_.numcs && t1_.cscalc(c) == 'y'; }
    // Numbers outside 1 to NUMCS are ignored, so callers can pass a list entry that is zero or a
    // negative code.
    void mark(std::int32_t c)
    {
        if (c >= 1 && c <= t1_.numcs) t1_.cscalc(c) = 'y';
    }
    // Selection of a read or formula of a set mapping.
    [[nodiscard]] bool mappingSelected(bool postsim) const
    {
        return postsim ? (pass_.pp2 || pass_.pp3) : (pass_.prelim || pass_.first);
    }
    [[nodiscard]] bool outputSelected(std::int32_t ig, bool postsim, std::int32_t on, std::int32_t modelFlag,
                        std::int32_t allSteps) const;
    [[nodiscard]] bool formula(std::int32_t ig, bool postsim, ErrMsg& err);

    const PassSwitches& sw_;
    Pass pass_;
    SelectionWork& w_;
    tables::Hsinc1& t1_;
    tables::Hsinc5& t5_;
    std::size_t linkMask_ = 0;
};

// Checks the tables before a walk indexes them and lays out the list starts, kinds and link table.
// The vectors may be longer than this call needs, so the entries for 1 to numig are written
// afresh.
bool Selector::prepare(ErrMsg& err)
{
    const std::int32_t n = t5_.numig;
    if (!ensure(w_.listStart, static_cast<std::int64_t>(n) + 2) ||
        !ensure(w_.writeNumber, static_cast<std::int64_t>(n) + 1) ||
        !ensure(w_.kind, static_cast<std::int64_t>(n) + 1) ||
        !ensure(w_.forwardLetter, static_cast<std::int64_t>(n) + 1) ||
        !ensure(w_.mvcStart, static_cast<std::int64_t>(t1_.numvc) + 2)) {
        kTrace.noMemory(err);
        return false;
    }
    std::int64_t start = 0;
    std::int32_t writes = 0;
    for (std::int32_t ig = 1; ig <= n; ++ig) {
        w_.listStart[static_cast<std::size_t>(ig)] = start;
        start += t5_.ncsrig(ig);
        const std::string& tp = t5_.igtp(ig);
        char k = ' ';
        if (tp == "rd") k = 'r';
        else if (tp == "fm") k = 'f';
        else if (tp == "wr") k = 'w';
        else if (tp == "ds") k = 'd';
        else if (tp == "st") k = 's';
        else if (tp == "zd") k = 'z';
        w_.kind[static_cast<std::size_t>(ig)] = k;
        if (k == 'w') ++writes;
        // A running count: kinds w, r, w give 1, 1, 2, so the second write looks up WRVLTP(2). The
        // value has a meaning for writes alone.
        w_.writeNumber[static_cast<std::size_t>(ig)] = writes;
        w_.forwardLetter[static_cast<std::size_t>(ig)] = 'n';
    }
    if (start > t5_.csrig.size()) {
        tstlei(start, t5_.csrig.size(), "E 1 120", err);
        return !kTrace.checkFailed(err);
    }
    std::int64_t mvc = 0;
    for (std::int32_t v = 1; v <= t1_.numvc; ++v) {
        w_.mvcStart[static_cast<std::size_t>(v)] = mvc;
        mvc += t1_.ncsmvc(v);
    }
    if (mvc > t1_.csmvc.size()) {
        tstlei(mvc, t1_.csmvc.size(), "E 1 130", err);
        return !kTrace.checkFailed(err);
    }
    // Room for twice the reads so that a probe always ends.
    std::size_t room = 16;
    while (room < 2 * static_cast<std::size_t>(n) + 2) room *= 2;
    if (!ensure(w_.linkKey, static_cast<std::int64_t>(room)) || !ensure(w_.linkLast, static_cast<std::int64_t>(room)) ||
        !ensure(w_.linkUsed, static_cast<std::int64_t>(room))) {
        kTrace.noMemory(err);
        return false;
    }
    // For 10 statements the loop needs 22 slots and stops at 32, giving mask 31. A power of two
    // lets slot() and the probe wrap round with a bitwise AND.
    linkMask_ = room - 1;
    return true;
}

// Seeds CSCALC with the coefficients the pass must produce, before the backward walk looks for
// statements that supply them. Letters are turned to 'y' here and not back, so the order of the
// blocks does not matter.
void Selector::markNeeds()
{
    const Pass& p = pass_;
    for (std::int32_t c = 1; c <= t1_.numcs; ++c) {
        if (!isMapping(c) || t1_.csmptp(c).size() < 2 || t1_.csmptp(c)[1] != 'p') continue;
        if (mappingSelected(t1_.cspostsim(c) == 'y')) t1_.cscalc(c) = 'y';
    }
    if (sw_.firstPassCoefficientFile || sw_.updatedValues) {
        const std::int32_t last = sw_.systemCoefficients ? t1_.numcs : std::min(sw_.nucs, t1_.numcs);
        for (std::int32_t c = 1; c <= last; ++c) {
            if (t1_.csow(c) != 0) continue;
            if (sw_.firstPassCoefficientFile && t1_.cspostsim(c) != 'n') continue;
            t1_.cscalc(c) = 'y';
        }
    }
    if (sw_.levels && p.first)
        for (std::int32_t v = 1; v <= t1_.numvc; ++v)
            if (t1_.vclev(v) > 0) mark(t1_.vclev(v));
    if (sw_.simulation && p.ordinary())
        for (std::int32_t c = 1; c <= t1_.numcs; ++c)
            if (t1_.csnud(c) == 'y') t1_.cscalc(c) = 'y';
    if (sw_.equations && p.ordinary())
        for (std::int32_t v = 1; v <= t1_.numvc; ++v) {
            if (t1_.smnd(v) != 'y') continue;
            const std::int64_t s = w_.mvcStart[static_cast<std::size_t>(v)];
            for (std::int32_t k = 1; k <= t1_.ncsmvc(v); ++k) mark(t1_.csmvc(s + k));
        }
}

// The rule shared by writes and displays.
bool Selector::outputSelected(std::int32_t ig, bool postsim, std::int32_t on, std::int32_t modelFlag,
                              std::int32_t allSteps) const
{
    // These passes take no outputs here: in the preliminary pass and pass 2, forward() decides
    // about writes once it is known which coefficients are available.
    if (pass_.prelim || pass_.pp1 || pass_.pp2) return false;
    if (!on) return false;
    // Statements up to modelStatements also need the model's own flag; with modelStatements at 40,
    // statement 41 is an extra one and skips this test.
    if (ig <= sw_.modelStatements && !modelFlag) return false;
    if (pass_.pp3 || pass_.first || allSteps) return true;
    // On the first pass of the accurate run every such statement is wanted.
    const bool accurateFirst = blocks::cplog1().word1 != 0 && blocks::cplog1a().firstAccuratePassMade == 0;
    return accurateFirst && !postsim;
}

// Decides one formula or assertion from its first CSRIG entry: -1 goes with the preliminary pass,
// the first pass or pass 2, -100 is an assertion, a positive number is the coefficient computed.
// When selected, the coefficients it reads are marked, so that earlier statements supplying them
// are picked up later in the same walk.
bool Selector::formula(std::int32_t ig, bool postsim, ErrMsg& err)
{
    const Pass& p = pass_;
    const std::int32_t n = t5_.ncsrig(ig);
    const std::int32_t csno = n >= 1 ? entry(ig, 1) : 0;
    bool selected = false;
    bool mapping = false;
    if (csno == -1) {
        if (postsim) selected = p.pp2;
        else selected = blocks::pqprei().hasPreliminaryPass ? p.prelim : p.first;
    } else if (csno == -100) {
        // In the preliminary pass and pass 2 assertions are left to forward(), which first checks
        // that their coefficients are available.
        selected = sw_.assertions && !p.prelim && !p.pp2;
    } else if (csno < 1) {
        kTrace.internal("E-Unexpected CSNO here", err);
        return false;
    } else if (isMapping(csno)) {
        mapping = true;
        selected = mappingSelected(postsim);
    } else {
        selected = sw_.doAllReadsAndFormulas || calculated(csno);
    }
    const std::int32_t fm = t5_.igtbn(ig);
    const char ras = fm >= 1 && fm <= t5_.fmhasras.size() ? t5_.fmhasras(fm) : ' ';
    if (ras == 'y' || ras == 'Y') {
        if (n != 7 && n != 8) {
            // The count is printed through a separate ErrMsg, so a failed print cannot get in the
            // way of the internal error.
            ErrMsg out;
            zvto1(R"(  [NCSIV=%i])", " ", n, out);
            kTrace.internal("E-Unexpected NCSIV for RAS formula", err);
            return false;
        }
        // Three entries near the end are tested: with 8 entries, 'y' looks at 8, 7 and 6 and 'Y'
        // at 7, 6 and 5. One that is needed selects the formula even if the first entry is not.
        const std::int32_t top = ras == 'y' ? n : n - 1;
        if (!mapping)
            for (std::int32_t k = top; k >= top - 2; --k)
                if (calculated(entry(ig, k))) selected = true;
    }
    if (!mapping && p.pp3 && csno > 0) selected = true;
    if (!mapping && p.pp1 && csno >= 1 && csno <= sw_.nucs) selected = true;
    if (selected) {
        t5_.doig(ig) = 'y';
        for (std::int32_t k = 2; k <= n; ++k) {
            const std::int32_t c = entry(ig, k);
            // A code of zero or less among the operands is accepted in post-simulation passes 2
            // and 3 and is an internal error elsewhere.
            if (c > 0) mark(c);
            else if (!(p.pp2 || p.pp3)) {
                kTrace.internal("E-Expect CSRIG positive except on PostSimPass3 or 2", err);
                return false;
            }
        }
    }
    // The letter is tested, not selected, because a 'y' from an earlier round of the walk still
    // stands and its coefficient must stay marked.
    if (t5_.doig(ig) == 'y' && csno > 0) mark(csno);
    return true;
}

// Runs from the last statement to the first so that a user is met before its supplier. If
// statement 3 writes coefficient 5, formula 2 computes it from 4 and read 1 supplies 4, the walk
// marks 5, selects 2, marks 4 and selects 1.
bool Selector::backward(ErrMsg& err)
{
    const Pass& p = pass_;
    const bool postsimPass = p.pp2 || p.pp3;
    for (std::int32_t ig = t5_.numig; ig >= 1; --ig) {
        const bool postsim = t5_.igpostsim(ig) == 'y';
        if (postsim != postsimPass) continue;
        const char kind = kindOf(ig);
        const std::int32_t n = t5_.ncsrig(ig);
        if (kind == 'w' || kind == 'd') {
            tsteqi(n, 1, "E 1 110", err);
            if (kTrace.checkFailed(err)) return false;
        }
        if (kind == 'd') {
            const bool sel = outputSelected(ig, postsim, sw_.displays, sw_.modelDisplay, sw_.allStepsDisplays);
            t5_.doig(ig) = sel ? 'y' : 'n';
            if (sel) mark(entry(ig, 1));
        } else if (kind == 'w') {
            const bool sel = outputSelected(ig, postsim, sw_.writes, sw_.modelWrite, sw_.allStepsWrites);
            if (sel && entry(ig, 1) > 0) {
                const std::int32_t k = w_.writeNumber[static_cast<std::size_t>(ig)];
                const char vt = k >= 1 && k <= t5_.wrvltp.size() ? t5_.wrvltp(k) : ' ';
                if (vt == 'c') mark(entry(ig, 1));
                else if (vt != 'v') {
                    kTrace.internal("E-Expect WRVLTP to be c or v", err);
                    return false;
                }
            }
            t5_.doig(ig) = sel ? 'y' : 'n';
        } else if (kind == 'z') {
            if (n > 1) {
                kTrace.internal("E-NCSIV/zd problem", err);
                return false;
            }
            if (n == 1) mark(entry(ig, 1));
        } else if (kind == 's') {
            if ((p.prelim && !postsim) || (p.pp2 && postsim))
                for (std::int32_t k = 1; k <= n; ++k) mark(entry(ig, k));
        } else if (kind == 'r') {
            const std::int32_t c = n >= 1 ? entry(ig, 1) : 0;
            bool sel = false;
            if (isMapping(c)) {
                sel = mappingSelected(postsim);
            } else {
                sel = sw_.doAllReadsAndFormulas || calculated(c) || (p.pp1 && !postsim) || (p.pp3 && postsim) ||
                      (p.prelim && n == 2 && entry(ig, 2) == -1);
            }
            // When sel is false the letter stays as it is, because linkReads() may have selected
            // this read in an earlier round.
            if (sel) t5_.doig(ig) = 'y';
            if (t5_.doig(ig) == 'y' && c > 0) mark(c);
        } else if (kind == 'f') {
            if (!formula(ig, postsim, err)) return false;
        }
    }
    return true;
}

// Reads that share a link key are carried out together: each selected
// two-entry read brings in the reads of its key before it (in the
// preliminary pass, all of them).  One pass over the reads finds the last
// selected statement of each key, a second selects.
void Selector::linkReads()
{
    if (!(pass_.first || pass_.prelim)) return;
    const std::size_t room = linkMask_ + 1;
    // Clearing the used flags is enough: the key and last statement of a slot are read after its
    // flag is found set.
    std::fill_n(w_.linkUsed.begin(), room, char{0});
    // Gives the slot holding the key, or the free slot where it belongs. The reads fill less than
    // half the table, so the probe meets a free slot.
    auto find = [&](std::int32_t key) -> std::size_t {
        std::size_t s = slot(key, linkMask_);
        while (w_.linkUsed[s] && w_.linkKey[s] != key) s = (s + 1) & linkMask_;
        return s;
    };
    for (std::int32_t ig = 1; ig <= t5_.numig; ++ig) {
        if (kindOf(ig) != 'r' || t5_.ncsrig(ig) != 2 || t5_.doig(ig) != 'y') continue;
        const std::size_t s = find(entry(ig, 2));
        w_.linkUsed[s] = 1;
        w_.linkKey[s] = entry(ig, 2);
        w_.linkLast[s] = ig;
    }
    for (std::int32_t ig = 1; ig <= t5_.numig; ++ig) {
        if (kindOf(ig) != 'r' || t5_.ncsrig(ig) != 2) continue;
        const std::size_t s = find(entry(ig, 2));
        if (!w_.linkUsed[s]) continue;
        // If reads 3, 7 and 9 share a key and 7 alone is selected, 3 joins it and 9 does not; in
        // the preliminary pass 9 joins too.
        if (pass_.prelim || ig < w_.linkLast[s]) t5_.doig(ig) = 'y';
    }
}

// Writes and assertions whose coefficients are available.  True when a
// statement became selected that the previous forward walk had not
// selected (the backward walk resets writes it does not select itself, so
// the comparison is with the last forward walk, not with the letter found).
bool Selector::forward()
{
    const Pass& p = pass_;
    const bool nonAssert = blocks::pqbas1().doasch == 'n';
    bool changed = false;
    for (std::int32_t ig = 1; ig <= t5_.numig; ++ig) {
        const bool postsim = t5_.igpostsim(ig) == 'y';
        const bool wrongPass = (p.prelim && postsim) || (p.pp2 && !postsim);
        const std::int32_t n = t5_.ncsrig(ig);
        const char kind = kindOf(ig);
        char& letter = t5_.doig(ig);
        if (kind == 'f' && n >= 1 && entry(ig, 1) == -100) {
            bool available = true;
            for (std::int32_t k = 2; k <= n && available; ++k) {
                const std::int32_t c = entry(ig, k);
                // The preliminary pass needs each coefficient calculated; otherwise this is asked
                // of post-simulation coefficients, and ordinary ones count as available.
                if (p.prelim) available = c >= 1 && calculated(c);
                else if (c > 0 && t1_.cspostsim(c) == 'y') available = calculated(c);
            }
            letter = (wrongPass || nonAssert || !available) ? 'n' : 'y';
        } else if (kind == 'w') {
            // A write with no positive entry keeps the letter the backward walk gave it.
            if (wrongPass || !sw_.writes) letter = 'n';
            else if (n >= 1 && entry(ig, 1) > 0) letter = calculated(entry(ig, 1)) ? 'y' : 'n';
        } else {
            continue;
        }
        char& before = w_.forwardLetter[static_cast<std::size_t>(ig)];
        if (letter == 'y' && before != 'y') changed = true;
        before = letter;
    }
    return changed;
}

}  // namespace

void pqrftd(const PassSwitches& sw, ErrMsg& err)
{
    std::string echo = blanks(5);
    zveha(echo, err);
    if (kTrace.failed(err)) return;
    zvseha("off", err);
    if (kTrace.failed(err)) return;

    Pass pass;
    pass.prelim = blocks::pqprei().inPreliminaryPass != 0;
    pass.pp1 = blocks::pqpostsim1().postsimPass1 != 0;
    pass.pp2 = blocks::pqpostsim1().postsimStatements != 0;
    pass.pp3 = blocks::pqpostsim1().postsimPass3 != 0;
    pass.first = sw.step == 1 && sw.solution == 1 && sw.subinterval == 1;
    if (pass.prelim && sw.doAllReadsAndFormulas) return kTrace.internal("E-PRELIM/DOALLI problem", err);

    tables::Hsinc1& t1 = tables::hsinc1();
    tables::Hsinc5& t5 = tables::hsinc5();
    for (std::int32_t ig = 1; ig <= t5.numig; ++ig) t5.doig(ig) = 'n';
    for (std::int32_t c = 1; c <= t1.numcs; ++c) t1.cscalc(c) = 'n';

    SelectionWork& w = work();
    // Must follow the reset above and precede markNeeds(), which adds to these letters: the first
    // pass starts from those stored under CSRC, an empty one counting as 'n'.
    if (pass.first && sw.rangeTestInitial != 'n' && t1.numcs > 0) {
        if (!ensure(w.csrc, t1.numcs)) return kTrace.noMemory(err);
        std::string longName = blanks(70);
        harray::getcvc(sw.auxTableUnit, "CSRC", std::span<std::string>(w.csrc.data(), static_cast<std::size_t>(t1.numcs)), 1,
               1, t1.numcs, 1, longName, err);
        if (kTrace.failed(err)) return;
        for (std::int32_t c = 1; c <= t1.numcs; ++c)
            t1.cscalc(c) = w.csrc[static_cast<std::size_t>(c - 1)].empty() ? 'n' : w.csrc[static_cast<std::size_t>(c - 1)][0];
    }

    Selector sel(sw, pass, w);
    if (!sel.prepare(err)) return;
    sel.markNeeds();
    // In the preliminary pass and pass 2 backward() sets its writes to 'n', so the loop has to end
    // on a forward walk that selects them again. CSCALC letters are not taken back during the
    // rounds and another round needs a new selection, so the loop ends.
    for (;;) {
        if (!sel.backward(err)) return;
        sel.linkReads();
        if (!(pass.prelim || pass.pp2)) break;
        if (!sel.forward()) break;
    }

    if (pqdebg()(kDebugSelectionReport) != 0) {
        zvto("DOIG values at end of PQRFTD:", err);
        if (kTrace.failed(err)) return;
        std::vector<std::string> letters;
        if (!tryAllocate(letters, t5.numig, std::string(1, ' '))) return kTrace.noMemory(err);
        for (std::int32_t ig = 1; ig <= t5.numig; ++ig) letters[static_cast<std::size_t>(ig - 1)][0] = t5.doig(ig);
        zvtoac("t", 0, t5.numig, letters, 1, t5.numig, err);
        if (kTrace.failed(err)) return;
    }
    zvseha(echo, err);
    if (kTrace.failed(err)) return;
}

}  // namespace statements
