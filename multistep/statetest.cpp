/*
 * Classifies each component of one complementarity into state 1, 2 or 3 from its values and
 * bounds, and does what the action asks with the result. A call to pqcps1 builds one StateTest,
 * whose run checks the tables before anything is indexed by them, takes the components in order,
 * then prints counts and settles the redo decision. Under "acc" each component also swaps its
 * closure and queues a shock, and the queue is merged into SHOCK after the loop. Calls of one
 * sweep share the change count, the problem flag and the step-control blocks: number 1 resets them
 * and the last number decides on them, so the numbers must run in order. The state letters that
 * "acc" stores in cpcst are what "end-subint" compares with.
 */
#include "multistep/statetest.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog3.hpp"
#include "blocks/cplog5.hpp"
#include "blocks/cplog9.hpp"
#include "multistep/complementarity.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace multistep {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQCPS1"};

using Action = CpAction;

// Turns a one-based number into an index without a check: 0 would wrap to a huge index, so numbers
// from the tables have to pass checkTables first.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The single-precision constants of the step control, used in double.
constexpr double kRedoPartMargin = static_cast<double>(0.0001f);
// Added on top of the margin only under a debug switch. With both added, a part below 0.999 still
// ends below 1.
constexpr double kRedoPartExtra = static_cast<double>(0.0002f);
// A step must be longer than this to be redone, which ends the redoing of ever smaller steps.
constexpr double kShortestRedoStep = static_cast<double>(1.0E-5f);
// The stricter limit that a debug switch adds to the one above.
constexpr double kShortestRedoStep189 = static_cast<double>(1.0E-4f);
// A first change at or after this part of the step does not cause a redo. The part is 1.0 when
// nothing changed, so this limit also covers that case.
constexpr double kLatestRedoPart = static_cast<double>(0.999f);
// Applied only to a change that ends in state 2, to put the point just past the bound.
constexpr double kCrossingMargin = static_cast<double>(1.00001f);

// The state of a component from V and its bounds.  A comparison with a
// value that is not a number is false, which gives state 2 for kind "L"
// and state 3 for kinds "U" and "B".
int stateOf(char kind, float v, float l, float u)
{
    // A value exactly on a bound counts as state 2, for the lower and the upper bound alike. With
    // L = 1 and U = 3, V = 1 and V = 3 both give 2, V = 0.5 gives 1 and V = 3.5 gives 3.
    switch (kind) {
    case 'L': return v < l ? 1 : 2;
    case 'U': return v <= u ? 2 : 3;
    default:
        if (v < l) return 1;
        return (l <= v && v <= u) ? 2 : 3;
    }
}

// One time's values of a component.
struct Point {
    // A bound that the complementarity does not have stays 0 here, so l and u mean something only
    // when lower_ or upper_ is set.
    float x = 0.0f, e = 0.0f, l = 0.0f, u = 0.0f;
    // The value compared with the bounds. With X on its lower bound, a positive E pushes V below
    // it, which is state 1; with X between the bounds and E at 0, V equals X, which is state 2.
    float v() const { return x - e; }
};

// Distance of the values from the condition of state s (|X - L|, |E|,
// |X - U|) and the tolerance it is held to.
float distance(int s, const Point& p)
{
    // Each state has one equality that should hold in it: X on the lower bound in 1, E zero in 2,
    // X on the upper bound in 3.
    return s == 1 ? std::fabs(p.x - p.l) : s == 2 ? std::fabs(p.e) : std::fabs(p.x - p.u);
}
bool within(int s, const Point& p, float te, float tv)
{
    // State 2 is measured on the expression and so takes te; the other two are measured on the
    // variable and take tv.
    return distance(s, p) <= (s == 2 ? te : tv);   // false for a value that is not a number
}

std::string digits(std::int64_t n) { return std::to_string(n); }

// The "$CPINFO" element places of the SLC array (0-based element index).
struct SlcPlaces {
    // A place of -1 marks a bound the complementarity lacks, and count is the number of elements
    // really used.
    int statePre, statePost, varPre, varPost, expPre, expPost, lbPre, lbPost, ubPre, ubPost, count;
};
SlcPlaces slcPlaces(bool lower, bool upper, bool alternative)
{
    // Places are handed out by the running e++, so the order of these assignments is the layout.
    // With a lower bound only, the standard order gives lbPre 6, lbPost 7 and count 8; the
    // alternative order gives lbPre 2, statePre 3, statePost 7 and again count 8. Because the
    // count agrees, checkTables can size the array from the standard order.
    SlcPlaces p{};
    int e = 0;
    if (!alternative) {
        p.statePre = e++, p.statePost = e++, p.varPre = e++, p.varPost = e++, p.expPre = e++, p.expPost = e++;
        p.lbPre = lower ? e++ : -1, p.lbPost = lower ? e++ : -1;
        p.ubPre = upper ? e++ : -1, p.ubPost = upper ? e++ : -1;
    } else {
        p.varPre = e++, p.expPre = e++, p.lbPre = lower ? e++ : -1, p.ubPre = upper ? e++ : -1, p.statePre = e++;
        p.varPost = e++, p.expPost = e++, p.lbPost = lower ? e++ : -1, p.ubPost = upper ? e++ : -1;
        p.statePost = e++;
    }
    p.count = e;
    return p;
}

// A shock of "acc" waiting to go into SHOCK at its column's place.
struct Insertion {
    std::int64_t column = 0;
    float value = 0.0f;
};

// Puts the new shocks (sorted by column, their columns already "y" in
// SBSET1) into SHOCK among the old ones, in one pass from the back: the
// values of the shocked columns stay in column order.
// `before` is work room for as many entries as there are new shocks.
void insertShocks(std::vector<Insertion>& ins, std::span<std::int64_t> before, std::span<const char> sbset1,
                  std::span<float> shock, std::int32_t& tshock)
{
    if (ins.empty()) return;
    // The backward pass below needs ascending columns, while the components were queued in their
    // own order, which can differ when they use different variables.
    std::sort(ins.begin(), ins.end(), [](const Insertion& a, const Insertion& b) { return a.column < b.column; });
    // Old shocks before each new one: the "y" columns before it, less the
    // new ones before it.
    std::int64_t seen = 0, from = 1;
    // Example: old shocks in columns 2, 5 and 9, new ones in 4 and 7, so "y" stands at 2, 4, 5, 7
    // and 9. For 4 one "y" precedes, before = 1. For 7 the running count is 3, less the one new
    // shock already passed, before = 2.
    for (std::size_t j = 0; j < ins.size(); ++j) {
        const std::int64_t c = ins[j].column;
        // Counting resumes where the last round stopped, so SBSET1 is scanned once overall; the
        // minimum keeps the range from running backwards if a column came twice.
        const std::int64_t first = std::min(from, c);
        seen += std::count(sbset1.begin() + static_cast<std::ptrdiff_t>(first - 1),
                           sbset1.begin() + static_cast<std::ptrdiff_t>(c - 1), 'y');
        before[j] = seen - static_cast<std::int64_t>(j);
        seen += 1;   // the new one itself
        from = c + 1;
    }
    // Going from the back, dst stays at or beyond src, so an old value is moved before its place
    // is written over. In the example the old third value goes to place 5, the new shock of column
    // 7 to 4, the old second to 3 and the new shock of column 4 to 2; the old first stays.
    std::int64_t src = tshock;   // last old value, 1-based
    std::int64_t dst = tshock + static_cast<std::int64_t>(ins.size());
    for (std::size_t j = ins.size(); j-- > 0;) {
        while (src > before[j]) shock[at(dst--)] = shock[at(src--)];
        shock[at(dst--)] = ins[j].value;
    }
    tshock += static_cast<std::int32_t>(ins.size());
    ins.clear();
}

// SHOCK with room for `need` values, keeping its values.
[[nodiscard]] bool shockRoom(const CpShocks& s, std::int64_t need, ErrMsg& err)
{
    // There can be no more shocks than columns, so a larger need is an error and not a reason to
    // grow.
    services::tstlei(need, s.totcol, "E 1 130", err);
    if (kTrace.checkFailed(err)) return false;
    if (need <= *s.mmshk && need <= s.shock->size()) return true;
    // Grows by at least half, so that a run of complementarities does not reallocate at each call.
    // With MMSHK 1000, a need of 1100 and 5000 columns, the new size is 1500; the column total
    // caps it.
    const std::int64_t grown = std::min<std::int64_t>(s.totcol, std::max<std::int64_t>(need, *s.mmshk + *s.mmshk / 2));
    services::FArray<float> fresh;
    // The new array is filled completely before it replaces the old one, so a failed allocation
    // leaves SHOCK, MMSHK and the stored values as they were.
    if (!fresh.allocate({grown}, 0.0f)) {
        kTrace.noMemory(err);
        return false;
    }
    std::copy_n(s.shock->data(), std::min<std::int64_t>(*s.tshock, s.shock->size()), fresh.data());
    *s.shock = std::move(fresh);
    *s.mmshk = static_cast<std::int32_t>(grown);
    return true;
}

// One call's work.
class StateTest {
public:
    // Keeps a reference to the call, not a copy, so the call must outlive the object.
    StateTest(const StateTestCall& c, Action a) : c_(c), action_(a) {}

    void run(ErrMsg& err);

private:
    [[nodiscard]] bool checkTables(ErrMsg& err);
    [[nodiscard]] bool component(std::int64_t k, ErrMsg& err);
    [[nodiscard]] bool rewrite(std::int64_t k, int s, const Point& pre, const Point& post, ErrMsg& err);
    [[nodiscard]] bool elementPart(std::int64_t k, ErrMsg& err);
    [[nodiscard]] bool say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1,
                           std::string_view t2, std::string_view t3, std::int32_t i1, std::int32_t i2, float r1,
                           float r2, ErrMsg& err) const;
    [[nodiscard]] bool summary(ErrMsg& err) const;
    [[nodiscard]] bool initialCounts(ErrMsg& err) const;
    [[nodiscard]] bool redoDecision(ErrMsg& err) const;

    Point point(std::int64_t k, bool post) const
    {
        // A bound of kind 'a' has one value per component, before and after; any other kind is a
        // constant that is the same at both times.
        const auto pick = [&](const CpBound& b, bool exists) {
            if (!exists) return 0.0f;
            if (b.kind != 'a') return b.constant;
            return (post ? b.post : b.pre)[at(k)];
        };
        Point p;
        p.x = (post ? c_.xPost : c_.xPre)[at(k)];
        p.e = (post ? c_.ePost : c_.ePre)[at(k)];
        p.l = pick(c_.lower, lower_);
        p.u = pick(c_.upper, upper_);
        return p;
    }
    // colbfc counts the columns in front of the variable, so the result is one-based: with colbfc
    // 10, component 3 is column 13.
    std::int64_t column(std::int32_t v, std::int64_t j) const { return c_.tables.colbfc[at(v)] + j; }

    const StateTestCall& c_;
    Action action_;
    // Set by run, with n_, before checkTables and the component loop, which depend on them.
    bool lower_ = false, upper_ = false;
    std::int64_t n_ = 0;
    // Counts the components by state before (first index) and after (second index), each index one
    // less than the state. The printed totals are sums over its rows or columns.
    std::array<std::array<std::int64_t, 3>, 3> transitions_{};
    // Belongs to the component of the latest elementPart call; a message that shows it needs that
    // call first for its own component.
    std::string element_;                // element part of the component's text
    // Held back during the loop and copied to the caller's err only at the end of run, where an
    // error takes precedence over it.
    ErrMsg warning_;
    std::vector<Insertion> insertions_;
    std::vector<std::int64_t> before_;
};

bool StateTest::say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1,
                    std::string_view t2, std::string_view t3, std::int32_t i1, std::int32_t i2, float r1, float r2,
                    ErrMsg& err) const
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, t3, i1, i2, r1, r2, err);
    return !kTrace.failed(err);
}

bool StateTest::elementPart(std::int64_t k, ErrMsg& err)
{
    std::string text = services::blanks(128);
    std::int32_t length = 0;
    // Asks for the text of the complementarity variable's own component, found through the map,
    // because k numbers the components of the complementarity and not those of the variable.
    closure::zvcta2(c_.variable, c_.componentMap[at(k)], c_.tables.objects, c_.tables.sets, ",", false, text, length,
                    err);
    if (kTrace.failed(err)) return false;
    const std::size_t name = services::sigLen(c_.tables.objects.names[at(c_.variable)]);
    const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), text.size());
    // The text begins with the variable's name, which is cut off by length: a name of 4 characters
    // in a text of 20 leaves the last 16. A text no longer than the name leaves an empty element.
    element_ = used > name ? text.substr(name, used - name) : std::string();
    return true;
}

bool StateTest::checkTables(ErrMsg& err)
{
    const CpCondensed& t = c_.tables;
    const auto known = [&](std::int32_t v) {
        return v >= 1 && v <= t.numcvc && static_cast<std::size_t>(v) <= t.cvcncp.size() &&
               static_cast<std::size_t>(v) <= t.colbfc.size();
    };
    // Expression, dummy and difference variables are addressed with k itself, so they need exactly
    // n_ components. The complementarity variable may have more, since the map picks the ones that
    // take part.
    const auto exactly = [&](std::int32_t v) { return known(v) && t.cvcncp[at(v)] == n_; };
    bool ok = exactly(c_.expression) && exactly(c_.dummy) && known(c_.variable) && t.cvcncp[at(c_.variable)] >= n_;
    const CpBound* bounds[2] = {lower_ ? &c_.lower : nullptr, upper_ ? &c_.upper : nullptr};
    for (const CpBound* b : bounds) {
        if (b == nullptr) continue;
        if (b->difference != 0) ok = ok && exactly(b->difference);
        // A bound variable's columns are read by "acc" at the component's
        // own number, and its difference variable takes the shock then.
        if (b->isVariable && b->boundVariable > 0)
            ok = ok && known(b->boundVariable) && t.cvcncp[at(b->boundVariable)] >= n_ && b->difference != 0;
    }
    if (!ok) {
        kTrace.internal("E-CVCNCP problem", err);
        return false;
    }
    // The value arrays and the component map hold a value per component.
    const auto holds = [&](std::size_t size) { return static_cast<std::int64_t>(size) >= n_; };
    // "rep-states" looks at the time before the step only, so post arrays are not demanded for it.
    bool sized = holds(c_.xPre.size()) && holds(c_.ePre.size()) && holds(c_.componentMap.size());
    if (action_ != Action::RepStates) sized = sized && holds(c_.xPost.size()) && holds(c_.ePost.size());
    for (const CpBound* b : bounds)
        if (b != nullptr && b->kind == 'a')
            sized = sized && holds(b->pre.size()) && (action_ == Action::RepStates || holds(b->post.size()));
    // cpcst holds one letter per component of all complementarities; this one owns the n_ letters
    // that follow its position.
    if (action_ == Action::Acc || action_ == Action::EndSubint)
        sized = sized && c_.position >= 0 && c_.position + n_ <= static_cast<std::int64_t>(c_.cpcst.size());
    if (action_ == Action::End)
        sized = sized && static_cast<std::int64_t>(c_.slc.size()) >= n_ * slcPlaces(lower_, upper_, false).count;
    services::tstlei(sized ? 0 : 1, 0, "E 1 100", err);
    if (kTrace.checkFailed(err)) return false;
    for (std::int64_t k = 1; k <= n_; ++k) {
        // The map must point into the variable's real components, otherwise column() would give a
        // column of a neighbouring variable.
        const std::int32_t m = c_.componentMap[at(k)];
        if (m < 1 || m > t.cvcncp[at(c_.variable)]) {
            kTrace.internal("E-CVCNCP problem", err);
            return false;
        }
    }
    if (action_ != Action::Acc) return true;

    // "acc" marks columns of these variables and changes their counts.
    const std::int64_t room = static_cast<std::int64_t>(std::min(c_.shocks.bgset1.size(), c_.shocks.sbset1.size()));
    // Seven places are enough: three variables that are always there, and for each of two bounds a
    // difference variable and a bound variable.
    std::array<std::int32_t, 7> touched{c_.variable, c_.expression, c_.dummy};
    std::size_t used = 3;
    for (const CpBound* b : bounds) {
        if (b == nullptr) continue;
        if (b->difference != 0) touched[used++] = b->difference;
        if (b->isVariable && b->boundVariable > 0) touched[used++] = b->boundVariable;
    }
    for (std::int32_t v : std::span<const std::int32_t>(touched.data(), used)) {
        // Testing the variable's last column covers its earlier ones, given that colbfc is not
        // negative.
        const bool inside = column(v, t.cvcncp[at(v)]) <= room && t.colbfc[at(v)] >= 0 &&
                            static_cast<std::size_t>(v) <= std::min({t.excmp.size(), t.endcmp.size(), t.shcomp.size()});
        if (!inside) {
            kTrace.internal("E-CVCNCP problem", err);
            return false;
        }
    }
    // Made for every component before the first is rewritten, so that this error leaves the
    // closure and the counts untouched.
    for (std::int64_t k = 1; k <= n_; ++k)
        if (c_.shocks.sbset1[at(column(c_.dummy, k))] == 'y') {
            kTrace.internal("E-Dummy variable was shocked in approx sim", err);
            return false;
        }
    // Each component takes one new shock: room for all of them first.
    if (!shockRoom(c_.shocks, static_cast<std::int64_t>(*c_.shocks.tshock) + n_, err)) return false;
    // Allocated here so that running out of memory is noticed before any closure letter is
    // changed. Clearing the vector afterwards keeps its capacity, which is why queueing up to n_
    // shocks later does not allocate.
    if (!services::tryAllocate(insertions_, n_) || !services::tryAllocate(before_, n_)) {
        kTrace.noMemory(err);
        return false;
    }
    insertions_.clear();
    return true;
}

void StateTest::run(ErrMsg& err)
{
    auto& cplog2 = blocks::cplog2();
    // The first complementarity opens a sweep and clears what the later ones add to. If number 1
    // were left out, the change count, the problem flag and the part would still hold the results
    // of the previous sweep.
    if (c_.number == 1) {
        stateSweep().changed = 0;
        if ((action_ == Action::End || action_ == Action::EndSubint) && c_.problem != nullptr) *c_.problem = 0;
        // On a first pass the part starts at 1.0 and is only lowered by changes; on a redo it is
        // left alone and the request to lengthen is cleared instead.
        if (action_ == Action::EndStep) {
            if (cplog2.word1 != 0) blocks::cplog3().lengthenRedo = 0;
            else blocks::cpdbl1().part = 1.0;
        }
    }
    lower_ = hasLowerBound(c_.boundKind);
    upper_ = hasUpperBound(c_.boundKind);
    // Without sets the complementarity is a scalar with one component. A set of size 0 gives n_ =
    // 0: the loop does nothing, but the steps after it still run, as the last complementarity must
    // make the redo decision even when it is empty.
    n_ = 1;
    for (std::int32_t s : c_.setSizes) n_ *= std::max(s, 0);
    if (!checkTables(err)) return;

    bool ok = true;
    for (std::int64_t k = 1; k <= n_ && ok; ++k) ok = component(k, err);
    // The shocks of the components done so far go in also when a later one
    // failed, so that SHOCK matches the shocked columns.
    if (action_ == Action::Acc)
        insertShocks(insertions_, before_, c_.shocks.sbset1,
                     {c_.shocks.shock->data(), static_cast<std::size_t>(c_.shocks.shock->size())}, *c_.shocks.tshock);
    if (!ok) return;

    if (!summary(err) || !initialCounts(err) || !redoDecision(err)) return;
    if (!warning_.blank() && !err.isError()) err = warning_;
}

bool StateTest::component(std::int64_t k, ErrMsg& err)
{
    const bool post = action_ != Action::RepStates;
    const Point pre = point(k, false);
    const Point after = post ? point(k, true) : Point{};
    // Each time is judged against its own bounds, so a component can change state because its
    // bound moved while X and E stayed put.
    const int a = stateOf(c_.boundKind, pre.v(), pre.l, pre.u);
    const int b = post ? stateOf(c_.boundKind, after.v(), after.l, after.u) : a;

    // Returns before the transition counts and the sweep's change count are touched, as a report
    // of states is not a step.
    if (action_ == Action::RepStates) {
        if (!elementPart(k, err)) return false;
        return say(R"( Complementarity %t%t: Pre-step state is %i.)", R"(\x)", R"(\x)", c_.name, element_, "", a, 0,
                   0.0f, 0.0f, err);
    }

    // Accuracy letters of the post state and the others it also meets.
    std::array<char, 4> letters{' ', 'n', 'n', 'n'};
    if (action_ == Action::EndSubint) {
        for (int s = 1; s <= 3; ++s) {
            if ((s == 1 && !lower_) || (s == 3 && !upper_)) continue;
            if (!within(s, after, c_.expressionTolerance, c_.variableTolerance)) continue;
            letters[static_cast<std::size_t>(s)] = s == b ? 'a' : 'c';
        }
    }

    // Warnings on states not met accurately.
    const bool zeroTolerances = services::pqdebg()(kDebugNoStateTolerances) != 0;
    const float we = zeroTolerances ? 0.0f : c_.expressionTolerance;
    const float wv = zeroTolerances ? 0.0f : c_.variableTolerance;
    // Pre states are looked at in step 1 alone, and post states at the end of the accurate run;
    // these two cases exclude each other, hence the single choice of state and point below.
    const bool preWarning = action_ == Action::EndStep && c_.step == 1 && !c_.startStatesWarned;
    if (preWarning || action_ == Action::EndSubint) {
        const int s = preWarning ? a : b;
        const Point& p = preWarning ? pre : after;
        if (!within(s, p, we, wv)) {
            if (!elementPart(k, err)) return false;
            if (!say(R"( \%\%WARNING for Complementarity %t%t:)",
                     preWarning ? R"(\n   Pre-sim state %i is not very accurate.)"
                                : R"(\n   Post-sim state %i is not very accurate.)",
                     R"(\n   [Difference from expected value is %r.])", c_.name, element_, "", s, 0, distance(s, p),
                     0.0f, err))
                return false;
            services::zvwrnAdd(1);
            warning_.set(preWarning ? "W-At least one pre-sim state not very accurate"
                                    : "W-At least one post-sim state not very accurate");
        }
    }

    // The part of the step after which the state changes.
    double t = 0.0;
    if (action_ == Action::EndStep && a != b) {
        // The bound that matters is the one next to the final state: the lower one when ending in
        // 1 or coming from 1 into 2, otherwise the upper one. A jump from 3 to 1 is therefore
        // timed at the lower bound, where state 1 begins.
        const bool lowerCrossed = b == 1 || (b == 2 && a == 1);
        const double bPre = lowerCrossed ? pre.l : pre.u;
        const double bPost = lowerCrossed ? after.l : after.u;
        // V and its bound are both taken as moving in a straight line over the step, and t is
        // where their gap reaches 0. With V from 4 to 1 and a bound of 2, the gap goes from 2 to
        // -1 and t = 2/3.
        const double dPre = static_cast<double>(pre.v()) - bPre;
        const double dPost = static_cast<double>(after.v()) - bPost;
        const double denominator = dPre - dPost;
        if (denominator == 0.0) {
            kTrace.internal(b == 1 ? "E-Division by zero 1" : b == 2 ? "E-Division by zero 2" : "E-Division by zero 3",
                            err);
            return false;
        }
        t = dPre / denominator;
        if (b == 2) {
            // Leaving a bound the crossing is put a little later, inside
            // the new state; any positive part can take that, a subnormal
            // one included.
            if (!(t > 0.0)) {
                kTrace.internal("E-STFRA0 problem", err);
                return false;
            }
            // V from 1 to 4 across a lower bound of 2 gives t = 1/3, moved to about 0.333337.
            t *= kCrossingMargin;
        }
        // Keeps the earliest change over the components of the whole sweep. A redo pass leaves it
        // alone.
        if (blocks::cplog2().word1 == 0 && t < blocks::cpdbl1().part) blocks::cpdbl1().part = t;
    }

    ++transitions_[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)];
    if (a != b) ++stateSweep().changed;
    // Stores the state reached by the approximate run as '1', '2' or '3', to be read back under
    // "end-subint" at the same place.
    if (action_ == Action::Acc) c_.cpcst[at(c_.position + k)] = '0' + b;

    // Which report the component gets.
    bool report = false, information = false;
    int stored = 0;
    if (action_ == Action::EndStep) report = a != b;
    else if (action_ == Action::End) report = a != b && !c_.approximateChoice;
    else if (action_ == Action::EndSubint) {
        // Letters outside '1' to '3' mean that no "acc" state stands here, and they would index
        // letters out of range below.
        const std::int32_t letter = c_.cpcst[at(c_.position + k)];
        if (letter < '1' || letter > '3') {
            kTrace.internal("E-Unexpected APRPST value", err);
            return false;
        }
        stored = letter - '0';
        if (b != stored) {
            // A different state is only a notice when the point meets both within tolerance. With
            // L = 1, X = 1, E = 0.00001 and tolerances of 0.0001, V falls just below 1, giving
            // state 1, yet E is close enough to 0 for a stored state 2.
            information = letters[static_cast<std::size_t>(b)] == 'a' && letters[static_cast<std::size_t>(stored)] == 'c';
            report = !information;
        }
    }

    // The bounds, on the post values, with the relative tolerance (absolute
    // for a bound of 0).
    bool tooLow = false, tooHigh = false;
    if ((action_ == Action::End || action_ == Action::EndSubint) && !information) {
        const float tv = c_.variableTolerance;
        if (lower_) {
            const float l = after.l;
            // The sign decides which way the tolerance loosens the bound. With a tolerance of 0.01
            // a lower bound of 2 becomes 1.98 and one of -2 becomes -2.02; a bound of 0 has no
            // relative slack, so -0.01 is used.
            const float effective = l > 0.0f ? l * (1.0f - tv) : l < 0.0f ? l * (1.0f + tv) : -tv;
            tooLow = effective > after.x;
        }
        if (upper_) {
            const float u = after.u;
            // The mirror image for the upper bound: 2 becomes 2.02, -2 becomes -1.98 and 0 becomes
            // 0.01.
            const float effective = u > 0.0f ? u * (1.0f + tv) : u < 0.0f ? u * (1.0f - tv) : tv;
            tooHigh = after.x > effective;
        }
    }

    // Built again here because the earlier call for the warning is conditional, and without this
    // element_ could still name a previous component.
    if (report || information || tooLow || tooHigh)
        if (!elementPart(k, err)) return false;
    if (action_ == Action::EndStep && report) {
        if (!say(R"( [Complementarity %t%t:)", R"(\n   State change from %i to %i during this step.)",
                 R"(\n    Occurs after %r part of the step.])", c_.name, element_, "", a, b, static_cast<float>(t), 0.0f,
                 err))
            return false;
        if (blocks::cplog1().keepIntermediate != 0) blocks::cplog9().stateChanged = 1;   // word 2: approximate run
    }
    if (information &&
        !say(R"( \%\%INFORMATION. Complementarity %t%t: State %i after)",
             R"(\n   accurate simulation is different from state %i after)",
             R"(\n    approx run, but states are sufficiently close to %t.)", c_.name, element_, "be ok", b, stored, 0.0f,
             0.0f, err))
        return false;
    if (action_ == Action::EndSubint && report &&
        !say(R"( \%\% Complementarity %t%t: State %i after accurate)",
             R"(\n   simulation is different from state %i after approx)",
             R"(\n    run (so complementarity simulation has not worked).\n )", c_.name, element_, "", b, stored, 0.0f,
             0.0f, err))
        return false;
    if (action_ == Action::End && report &&
        !say(R"( \%\% Complementarity %t%t: Post-sim state %i)", R"(\n   is different from pre-sim state %i)",
             R"(\n    so complementarity simulation has not worked.\n )", c_.name, element_, "", b, a, 0.0f, 0.0f, err))
        return false;
    if (tooLow || tooHigh) {
        std::string levels = services::trimmed(c_.levelsName) + element_;
        // The text handed on is limited to 128 characters, the length of the buffer used for
        // element texts.
        if (levels.size() > 128) levels.resize(128);
        const bool subint = action_ == Action::EndSubint;
        const std::string_view line2 =
            subint ? R"(\n   %t after accurate simulation is %r.)" : R"(\n   %t after simulation is %r.)";
        const std::string_view note = subint ? "    (so complementarity simulation has not worked)."
                                             : "    so complementarity simulation has not worked.";
        if (tooLow && !say(R"( \%\% Complementarity %t: Value of complementarity variable)", line2,
                           R"(\n  This is lower than specified lower bound of %r\n%t\n )", c_.name, levels, note, 0, 0,
                           after.x, after.l, err))
            return false;
        if (tooHigh && !say(R"( \%\% Complementarity %t: Value of complementarity variable)", line2,
                            R"(\n  This is larger than specified upper bound of %r\n%t\n )", c_.name, levels, note, 0,
                            0, after.x, after.u, err))
            return false;
    }
    // Only ever raised here, so one bad component marks the whole sweep until number 1 clears the
    // flag again.
    if ((action_ == Action::End || action_ == Action::EndSubint) && (report || tooLow || tooHigh) &&
        c_.problem != nullptr)
        *c_.problem = 1;

    if (action_ == Action::End) {
        const SlcPlaces p = slcPlaces(lower_, upper_, services::pqdebg()(kDebugStateInfoElements) != 0);
        const auto put = [&](int element, float value) {
            // Each element is a block of n_ values: with n_ = 10, element 3 of component 2 is
            // value 32, counted from 1. A place of -1 is skipped.
            if (element >= 0) c_.slc[at(static_cast<std::int64_t>(element) * n_ + k)] = value;
        };
        put(p.statePre, static_cast<float>(a));
        put(p.statePost, static_cast<float>(b));
        put(p.varPre, pre.x);
        put(p.varPost, after.x);
        put(p.expPre, pre.e);
        put(p.expPost, after.e);
        put(p.lbPre, pre.l);
        put(p.lbPost, after.l);
        put(p.ubPre, pre.u);
        put(p.ubPost, after.u);
    }
    // Comes last, when the state letter and the counts have already been recorded.
    if (action_ == Action::Acc) return rewrite(k, b, pre, after, err);
    return true;
}

// The accurate run's closure and shocks for component k, which the
// approximate run left in state s: the dummy becomes endogenous, and one
// variable becomes exogenous with the shock that holds the component in s.
bool StateTest::rewrite(std::int64_t k, int s, const Point& pre, const Point& post, ErrMsg& err)
{
    CpShocks sh = c_.shocks;
    const CpCondensed& t = c_.tables;
    const std::int64_t dummyColumn = column(c_.dummy, k);
    const std::int64_t varColumn = column(c_.variable, c_.componentMap[at(k)]);
    const std::int64_t expColumn = column(c_.expression, k);
    // 'x' marks an exogenous column and 'n' an endogenous one. The dummy must start exogenous, and
    // the variable and the expression endogenous, or the swap would spoil the balance of the
    // closure.
    const char dpos = sh.bgset1[at(dummyColumn)];
    if (dpos != 'x') {
        kTrace.unexpected("DPOS value ", std::string(1, dpos), err);
        return false;
    }
    const char vpos = sh.bgset1[at(varColumn)], epos = sh.bgset1[at(expColumn)];
    if (vpos != 'n' || epos != 'n') {
        kTrace.unexpected("VPOS/EPOS value ", std::string{vpos, ' ', epos}, err);
        return false;
    }
    sh.bgset1[at(dummyColumn)] = 'n';
    // The dummy gains an endogenous place here and the chosen variable gives one up below, so the
    // total number of endogenous components stays the same.
    --t.excmp[at(c_.dummy)];
    ++t.endcmp[at(c_.dummy)];
    if (sh.sbset1[at(dummyColumn)] == 'y') {
        kTrace.fail("E-Expect no shock in approx run to dummy variable", err);
        return false;
    }
    if (lower_ && c_.lower.difference != 0 && sh.sbset1[at(column(c_.lower.difference, k))] == 'y') {
        kTrace.fail("E-Expect no shock in approx run to lower-bound-diff", err);
        return false;
    }
    if (upper_ && c_.upper.difference != 0 && sh.sbset1[at(column(c_.upper.difference, k))] == 'y') {
        kTrace.fail("E-Expect no shock in approx run to upper-bound-diff", err);
        return false;
    }

    std::int32_t chosen = 0;
    std::int64_t chosenColumn = 0;
    float shock = 0.0f;
    // Has a meaning only for states 1 and 3; state 2 is handled before it is used.
    const CpBound& bound = s == 1 ? c_.lower : c_.upper;
    if (s == 2) {
        chosen = c_.expression;
        chosenColumn = expColumn;
        // Brings the expression to zero: by -100 percent for type 'p', otherwise by its own
        // negative. A percentage variable already at 0 takes a shock of 0.
        shock = c_.expressionType == 'p' ? (pre.e == 0.0f ? 0.0f : -100.0f) : -pre.e;
    } else if (bound.isVariable && bound.boundVariable > 0 && sh.bgset1[at(column(bound.boundVariable, k))] == 'n') {
        // While the bound variable is endogenous its final level is not known beforehand, so X
        // cannot be given a target. The difference is fixed instead: with X = 5 and a bound of 2
        // the shock is -3, which takes X minus the bound from 3 to 0.
        chosen = bound.difference;
        chosenColumn = column(chosen, k);
        shock = (s == 1 ? pre.l : pre.u) - pre.x;
    } else {
        chosen = c_.variable;
        chosenColumn = varColumn;
        // Here the bound is a constant or not determined by the model, so its post level serves as
        // the target for X itself.
        const float target = s == 1 ? post.l : post.u;
        // The order of the tests matters: an X already on target needs no division, even at 0, and
        // only then is a start at 0 refused, as no percentage leads away from it. From 4 to 5 the
        // shock is 25.
        if (c_.variableType != 'p') shock = target - pre.x;
        else if (pre.x == target) shock = 0.0f;
        else if (target == 0.0f) shock = -100.0f;
        else if (pre.x == 0.0f) {
            kTrace.fail("E-Division by zero getting Comp Var shock", err);
            return false;
        } else
            shock = static_cast<float>((static_cast<double>(target) - pre.x) * 100.0 / pre.x);
    }
    sh.bgset1[at(chosenColumn)] = 'x';
    // The column must be marked before insertShocks runs, because that counts the new shocks among
    // the "y" columns.
    sh.sbset1[at(chosenColumn)] = 'y';
    ++t.excmp[at(chosen)];
    --t.endcmp[at(chosen)];
    ++t.shcomp[at(chosen)];
    insertions_.push_back({chosenColumn, shock});   // room made in checkTables
    return true;
}

bool StateTest::summary(ErrMsg& err) const
{
    // After an accurate run the counts appear only under a printed heading or once the sweep has
    // met a problem, which may have come from an earlier complementarity.
    const bool print = action_ == Action::Acc || action_ == Action::End ||
                       (action_ == Action::EndSubint &&
                        (c_.headingPrinted || (c_.problem != nullptr && *c_.problem != 0)));
    if (!print) return true;
    const auto T = [&](int a, int b) {
        return static_cast<std::int32_t>(transitions_[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)]);
    };
    const auto postCount = [&](int b) { return T(1, b) + T(2, b) + T(3, b); };
    const auto pair = [&](std::string_view f1, std::string_view f2, std::int32_t i1, std::int32_t i2) {
        services::zvto2i(f1, f2, i1, i2, err);
        return !kTrace.failed(err);
    };
    if (c_.boundKind == 'L' || c_.boundKind == 'U') {
        // A complementarity with one bound has two states, 1 and 2 for a lower bound and 2 and 3
        // for an upper one, so the same texts serve both.
        const int lo = c_.boundKind == 'L' ? 1 : 2, hi = lo + 1;
        const std::string l = digits(lo), h = digits(hi);
        if (T(lo, hi) + T(hi, lo) > 0) {
            const std::string a1 = "  [Are %i changing from state " + l + " to state " + h + ", and";
            const std::string a2 = "\\n       %i changing from state " + h + " to state " + l + ".]";
            const std::string b1 = "  [Are %i remaining unchanged in state " + l + ", and";
            const std::string b2 = "\\n       %i remaining unchanged in state " + h + ".]";
            const std::string c1 = "  [Total numbers in post-sim states " + l + " and " + h + " are";
            return pair(a1, a2, T(lo, hi), T(hi, lo)) && pair(b1, b2, T(lo, lo), T(hi, hi)) &&
                   pair(c1, R"(\n    %i and %i respectively.])", postCount(lo), postCount(hi));
        }
        const std::string c1 = "  [Total numbers in pre- and post-sim states " + l + " and " + h + " are";
        return say(R"(  [Are no state changes.])", R"(\x)", R"(\x)", "", "", "", 0, 0, 0.0f, 0.0f, err) &&
               pair(c1, R"(\n    %i and %i respectively.])", postCount(lo), postCount(hi));
    }
    // The message call takes two integers at most, so in the lines with three counts the third
    // goes in as text through %t.
    const std::int64_t changes = T(1, 2) + T(1, 3) + T(2, 1) + T(2, 3) + T(3, 1) + T(3, 2);
    if (changes > 0) {
        return pair(R"(  [Are %i changing from state 1 to state 2, and)", R"(\n       %i changing from state 1 to state 3.])",
                    T(1, 2), T(1, 3)) &&
               pair(R"(  [Are %i changing from state 2 to state 1, and)", R"(\n       %i changing from state 2 to state 3.])",
                    T(2, 1), T(2, 3)) &&
               pair(R"(  [Are %i changing from state 3 to state 1, and)", R"(\n       %i changing from state 3 to state 2.])",
                    T(3, 1), T(3, 2)) &&
               say(R"(  [Numbers remaining unchanged in states 1,2 and 3 are)", R"(\n    %i, %i and %t respectively.])",
                   R"(\x)", digits(T(3, 3)), "", "", T(1, 1), T(2, 2), 0.0f, 0.0f, err) &&
               say(R"(  [Total numbers in post-sim states 1,2 and 3 are)", R"(\n    %i, %i and %t respectively.])",
                   R"(\x)", digits(postCount(3)), "", "", postCount(1), postCount(2), 0.0f, 0.0f, err);
    }
    return say(R"(  [Are no state changes.])", R"(\x)", R"(\x)", "", "", "", 0, 0, 0.0f, 0.0f, err) &&
           say(R"(  [Total numbers in pre- and post-sim states 1,2 and 3 are)", R"(\n    %i, %i and %t respectively.])",
               R"(\x)", digits(postCount(3)), "", "", postCount(1), postCount(2), 0.0f, 0.0f, err);
}

bool StateTest::initialCounts(ErrMsg& err) const
{
    // The table gives the initial states only in the first step, and a redo of that step would
    // print them a second time.
    if (action_ != Action::EndStep || c_.step != 1 || blocks::cplog2().word1 != 0) return true;
    const auto preCount = [&](int a) {
        // A row holds the components that began in one state, wherever they ended, so its sum is
        // the count before the step.
        const auto& row = transitions_[static_cast<std::size_t>(a - 1)];
        return static_cast<std::int32_t>(row[0] + row[1] + row[2]);
    };
    const std::string_view head = R"( [Complementarity %t. Numbers initially in states)";
    if (c_.boundKind == 'L')
        return say(head, R"(\n  1 and 2 are %i and %i respectively.])", R"(\x)", c_.name, "", "", preCount(1),
                   preCount(2), 0.0f, 0.0f, err);
    if (c_.boundKind == 'U')
        return say(head, R"(\n  2 and 3 are %i and %i respectively.])", R"(\x)", c_.name, "", "", preCount(2),
                   preCount(3), 0.0f, 0.0f, err);
    return say(head, R"(\n  1, 2 and 3 are %t, %i and %i respectively.])", R"(\x)", c_.name, digits(preCount(1)), "",
               preCount(2), preCount(3), 0.0f, 0.0f, err);
}

bool StateTest::redoDecision(ErrMsg& err) const
{
    // Waits for the last complementarity, since both the earliest part and the change count are
    // complete only then.
    if (action_ != Action::EndStep || c_.number != c_.count) return true;
    auto& cplog2 = blocks::cplog2();
    auto& cplog3 = blocks::cplog3();
    auto& part = blocks::cpdbl1().part;
    const auto& debg = services::pqdebg();
    if (cplog2.word1 != 0) {
        // The redone step now contains the change, so the redo is finished and the flag is
        // dropped.
        if (stateSweep().changed > 0 || debg(kDebugRedoEveryStep) != 0) {
            cplog2.word1 = 0;
            cplog3.lengthenRedo = 0;
            return true;
        }
        // The redo stopped short of the change. The redo flag stays set, so the next sweep is
        // treated as a redo again, this time with a request for a longer step.
        cplog3.lengthenRedo = 1;
        return say(R"(\n No state change when redoing this step.\n%t.)", R"(\x)", R"(\x)",
                   " Will increase step length slightly and redo the step again", "", "", 0, 0, 0.0f, 0.0f, err);
    }
    const double q = part;
    const double length = blocks::cpdbl2().stepLength;
    // Both limits must be met. With a part of 0.4 and a step length of 0.1 a redo is wanted;
    // without a state change the part is 1.0 and none is.
    bool redo = length > kShortestRedoStep && q < kLatestRedoPart;
    if (debg(kDebugShortestRedo) != 0) redo = redo && length > kShortestRedoStep189;
    if (redo && blocks::cplog5().redoSteps != 0) {
        cplog2.word1 = 1;
        cplog3.lengthenRedo = 0;
        // Aims a little past the change so that the redone step includes it: 0.4 becomes 0.4001,
        // or 0.4003 with the extra.
        if (debg(kDebugNoRedoPartMargin) == 0) part = q + kRedoPartMargin;
        if (debg(kDebugRedoPartExtra) != 0) part += kRedoPartExtra;
    }
    return true;
}

}  // namespace

void pqcps1(const StateTestCall& call, ErrMsg& err)
{
    const Action action = cpAction(call.action);
    // An unknown action word ends the call before any shared counter is reset or any table read.
    if (action == Action::Unknown) return kTrace.internal("E-Unexpected ACTION", err);
    StateTest(call, action).run(err);
}

}  // namespace multistep
