/*
 * Gathers the values each complementarity had before and after a stage of the run, hands them to
 * the state test `pqcps1`, and acts on what that test reports. One request makes one pass: the
 * tables are checked, the states' array is made if need be, headings are printed, the
 * complementarities are taken in number order, and the closing work follows the last. The states
 * live in the shared tables and so outlast the pass, while the working storage is refilled for
 * each complementarity. A running position ties each complementarity to its own stretch of the
 * states, so the order must stay the same from one request to the next.
 */
#include "multistep/statechecks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "blocks/cplog6.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqslc2.hpp"
#include "closure/arguments.hpp"
#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "closure/shockfile.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "linear/solhelpers.hpp"
#include "manref/zvmanref.hpp"
#include "multistep/statetest.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace multistep {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQCPSC"};
constexpr std::int32_t kMaxSets = 7;      // arguments of a coefficient
constexpr std::int32_t kSlcSets = 6;      // the SLC array keeps one more for "$CPINFO"

using Action = CpAction;

// Table numbers here start at 1 and vector indices at 0. The argument must be at least 1: 0 would
// wrap round to the largest index.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The condensed number of variable v: the variables up to and including it
// that are in the condensed system.
std::int32_t condensedNumber(std::int32_t v)
{
    // The answer is a count, so it is the variable's own number only when its status is 'c'. With
    // statuses c, b, c, variable 3 gets 2, but variable 2 gets 1, which is variable 1's number.
    // `complementarity` therefore tests the statuses before it uses the numbers of its three
    // variables.
    const auto& m = tables::hsinc1();
    std::int32_t n = 0;
    for (std::int32_t k = 1; k <= v; ++k)
        if (m.vcstat(k) == 'c') ++n;
    return n;
}

// A coefficient's argument sets and its number of values.
std::vector<std::int32_t> argumentSets(std::int32_t csno)
{
    // `csstnp` gives the place in `csstn` of the first argument's set and the others follow it. A
    // coefficient without arguments gives an empty list.
    const auto& m = tables::hsinc1();
    std::vector<std::int32_t> sets;
    for (std::int32_t k = 0; k < m.csnind(csno); ++k) sets.push_back(m.csstn(m.csstnp(csno) + k));
    return sets;
}
std::int64_t valuesOf(std::int32_t csno)
{
    // The product starts at 1, so a coefficient without arguments has one value. Sets of 3 and 4
    // elements give 12, and an empty set, or a negative size, gives 0.
    std::int64_t n = 1;
    for (const std::int32_t s : argumentSets(csno)) n *= std::max(tables::hsinc5().ssz(s), 0);
    return n;
}

// A bound text of CPCHAR as a real: the whole (trimmed) field must be one.
bool boundValue(std::string_view text, float& value)
{
    // "1.5" is taken, while "1.5x" fails because the parse stops before the end, and "1e99" fails
    // as out of a float's range. `from_chars` ignores the locale but also refuses a leading "+".
    // After a false answer `value` may have been overwritten, so it must not be used.
    const std::string t = services::trimmed(text);
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    const auto r = std::from_chars(t.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

// One bound of complementarity i as the state test needs it.
struct Bound {
    // When this is false the other fields keep their defaults and mean nothing; the loops over the
    // two bounds test it, or a field that only an existing bound sets, first.
    bool exists = false;
    char kind = 's';
    float constant = 0.0f;
    std::int32_t coefficient = 0;        // kind "a"
    std::int64_t values = 0;             // its number of values
    // Stays 0 for a coefficient that holds no variable's levels. Such a bound cannot move during
    // the run, so its values before and after are the same.
    std::int32_t variable = 0;           // the variable whose levels it holds, 0 none
    std::int32_t boundVariable = 0;      // that variable's condensed number
    std::int32_t difference = 0;         // the bound-difference variable's condensed number
    // The same offset serves `rcmem` and `ucmem`. The routines that fill them take a place counted
    // from 1, hence the `1 +` in those calls.
    std::int64_t memoryAt = 0;           // its place in the coefficient memories (0-based)
};

// The elements of "$CPINFO", in the order the state test fills them.
std::vector<std::string> cpinfoElements(bool lower, bool upper, bool alternative)
{
    // The length is 6 without bounds, 8 with one and 10 with both, and `writeSlc` uses it as the
    // last dimension of the array. The alternative order puts the values before the change ahead
    // of those after it, with the state after at the very end. A change here has to go with one in
    // the state test, or values would be labelled with the wrong names.
    std::vector<std::string> e;
    if (!alternative) {
        e = {"STATE-PRE", "STATE-POST", "VAR-PRE", "VAR-POST", "EXP-PRE", "EXP-POST"};
        if (lower) e.insert(e.end(), {"LB-PRE", "LB-POST"});
        if (upper) e.insert(e.end(), {"UB-PRE", "UB-POST"});
    } else {
        e = {"VAR-PRE", "EXP-PRE"};
        if (lower) e.push_back("LB-PRE");
        if (upper) e.push_back("UB-PRE");
        e.insert(e.end(), {"STATE-PRE", "VAR-POST", "EXP-POST"});
        if (lower) e.push_back("LB-POST");
        if (upper) e.push_back("UB-POST");
        e.push_back("STATE-POST");
    }
    for (std::string& s : e) s = services::padded(s, 12);
    return e;
}

// One object serves one request and is then dropped. The helpers pass data through the members:
// `complementarity` sets `n_`, `sets_` and the condensed numbers first, and `mapOf`, `levelsInto`,
// `closureCheck` and `writeSlc` rely on them. The bool methods answer true for "carry on"; after
// false, `err` holds the reason and the caller returns at once.
class StateChecks {
public:
    StateChecks(const StateCheckRequest& rq, Action a) : rq_(rq), action_(a) {}
    void run(ErrMsg& err);

private:
    // Answering true on success lets several lines of a message be chained with `||`, so that the
    // first failed write ends the chain.
    [[nodiscard]] bool say(std::string_view fmt, std::string_view text, ErrMsg& err) const
    {
        services::zvto1(fmt, text, 0, err);
        return !kTrace.failed(err);
    }
    [[nodiscard]] bool say2(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2,
                            std::int32_t i1, ErrMsg& err) const
    {
        services::zvto2(f1, f2, t1, t2, i1, 0, err);
        return !kTrace.failed(err);
    }
    [[nodiscard]] bool allocateStates(ErrMsg& err);
    [[nodiscard]] bool headings(ErrMsg& err);
    [[nodiscard]] bool complementarity(std::int32_t i, std::int64_t& p, ErrMsg& err);
    [[nodiscard]] bool bound(std::int32_t i, bool lower, Bound& b, ErrMsg& err);
    [[nodiscard]] bool mapOf(std::int32_t i, std::int32_t csno, std::string_view kindWord, ErrMsg& err);
    [[nodiscard]] bool closureCheck(std::int32_t i, ErrMsg& err);
    [[nodiscard]] bool levelsInto(std::span<const float> levels, std::int32_t csno, bool select,
                                  std::int64_t block, ErrMsg& err);
    [[nodiscard]] bool writeSlc(std::int32_t i, const Bound& lo, const Bound& up, ErrMsg& err);
    [[nodiscard]] bool afterLast(ErrMsg& err);
    [[nodiscard]] bool problems(ErrMsg& err);

    // Blocks lie end to end, `n_` values apiece: with `n_` = 5, `kEPre` (2) starts at index 10.
    // The pointer holds only until `values_` is allocated again for the next complementarity, or
    // `n_` changes.
    float* block(int b) { return values_.data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(n_); }

    // Held by reference, so the request must outlive this object; `pqcpsc` runs it within a single
    // statement.
    const StateCheckRequest& rq_;
    Action action_;
    // Carried from one complementarity to the next and judged once, in `afterLast`, so that all of
    // them are reported before the run is stopped.
    bool problem_ = false;
    bool headingPrinted_ = false;
    // One complementarity's working storage.
    std::int64_t n_ = 0;
    // Counted from 1 on both sides. It may be longer than `n_`, and only its first `n_` entries
    // are used for the complementarity in hand.
    std::vector<std::int32_t> map_;          // the variable's map (component k -> its component)
    std::vector<std::int32_t> boundMap_;     // a bound coefficient's map
    std::vector<float> values_;              // 8 blocks of n values
    std::vector<float> slc_;
    std::vector<std::int32_t> sets_;         // the complementarity's argument sets
    // Places past the last set hold 1.
    std::array<std::int32_t, kMaxSets> setSizes_{};
    std::int32_t cvVariable_ = 0, cvExpression_ = 0, cvDummy_ = 0;
};

// The blocks of the value vector.
enum Block { kXPre, kXPost, kEPre, kEPost, kLPre, kLPost, kUPre, kUPost };

// Runs its course once: the states must survive from one request to the next, so an array that is
// already there is kept. Its length is the sum of the components of the expression variables. With
// 3 and 5 components it has 8 places, the first complementarity using 0 to 2 and the second 3 to
// 7, as the position in `run` steps through them.
bool StateChecks::allocateStates(ErrMsg& err)
{
    auto& c = tables::hscomp();
    if (c.dcpcst > 0) return true;
    const auto& m = tables::hsinc1();
    std::int64_t total = 0;
    for (std::int32_t i = 1; i <= c.numcp; ++i) {
        const std::int32_t cv = condensedNumber(cpint(c, i, CpRow::ExpressionVariable));
        // The number is used as an index just below, so its range is tested first; 0 comes back
        // when no variable up to this one is in the condensed system.
        if (cv < 1 || cv > m.numcvc) {
            kTrace.internal("E-Var assoc with complementarity not in condensed", err);
            return false;
        }
        total += m.cvcncp(cv);
    }
    // No state yet: "end-subint" before any "acc" is an internal error of
    // the state test rather than a comparison with a made-up state.
    if (!c.cpcst.allocate({std::max<std::int64_t>(total, 1)}, ' ')) {
        kTrace.noMemory(err);
        return false;
    }
    // Set only after the allocation has succeeded, since a positive value is what marks the array
    // as made. A total of 0 leaves the mark unset, and the next request comes through here again.
    c.dcpcst = static_cast<std::int32_t>(total);
    return true;
}

// With a single subinterval and no automatic accuracy, "end-subint" gets no heading.
// `headingPrinted_` is set for the subinterval heading alone and is passed on to the state test.
bool StateChecks::headings(ErrMsg& err)
{
    if (action_ == Action::EndSubint && (rq_.subintervals > 1 || rq_.automaticAccuracy)) {
        if (!say(R"(\n Summary of state changes after accurate\n%s:\n)", "   run for this subinterval", err)) return false;
        headingPrinted_ = true;
    } else if (action_ == Action::End) {
        services::zvto(R"(\n Summary of state changes over whole simulation:\n )", err);
        if (kTrace.failed(err)) return false;
    } else if (action_ == Action::RepStates) {
        if (!say2(R"(\n In order to analyse this singularity problem, you may need)",
                  R"(\n  to know the effective closure.)", " ", " ", 0, err) ||
            !say2(" Because complementarity state changes affect this, below",
                  R"(\n  we list the pre-step states for all complementarities.\n)", " ", " ", 0, err))
            return false;
    }
    return true;
}

bool StateChecks::bound(std::int32_t i, bool lower, Bound& b, ErrMsg& err)
{
    const auto& c = tables::hscomp();
    const auto& m = tables::hsinc1();
    // Starts from the defaults, so a bound that does not exist, or is a plain number, leaves no
    // coefficient or variable behind for later steps to pick up.
    b = Bound{};
    b.exists = lower ? hasLowerBound(cpBoundKind(c, i)) : hasUpperBound(cpBoundKind(c, i));
    if (!b.exists) return true;
    b.kind = lower ? cpLowerKind(c, i) : cpUpperKind(c, i);
    if (b.kind == 's') {
        if (!boundValue(lower ? cpLowerText(c, i) : cpUpperText(c, i), b.constant))
            return kTrace.failFalse(lower ? "E-Error converting LB to real" : "E-Error converting UB to real", err);
        return true;
    }
    if (b.kind != 'a')
        return kTrace.failFalse(std::string(lower ? "E-Unexpected CPLBT0 " : "E-Unexpected CPUBT0 ") + b.kind, err);
    b.coefficient = cpint(c, i, lower ? CpRow::LowerBound : CpRow::UpperBound);
    b.values = valuesOf(b.coefficient);
    // 0 means the coefficient holds no variable's levels, 1 to `numvc` is the number of the
    // variable whose levels it holds, and anything else is an error. The range is tested before
    // the number is used to look up a status.
    const std::int32_t dif = m.csdif(b.coefficient);
    if (dif < 0)
        return kTrace.failFalse(lower ? "E-Unexpected CSDIF for lower bound" : "E-Unexpected CSDIF for upper bound",
                                err);
    if (dif >= 1) {
        if (dif > m.numvc) {
            kTrace.internal(lower ? "E-Unexpected CSDIF for lower bound" : "E-Unexpected CSDIF for upper bound", err);
            return false;
        }
        b.variable = dif;
        b.boundVariable = condensedNumber(dif);
        const std::int32_t d = cpint(c, i, lower ? CpRow::LowerDifference : CpRow::UpperDifference);
        // A missing difference variable is recorded as 0 here without complaint; `complementarity`
        // refuses it afterwards, where it requires a positive number for a bound that is a
        // variable.
        b.difference = d > 0 ? condensedNumber(d) : 0;
    }
    return true;
}

// The map of coefficient csno onto the complementarity's components: the
// complementarity's sets as the argument list, each fitted to the
// coefficient's argument in order.
bool StateChecks::mapOf(std::int32_t i, std::int32_t csno, std::string_view kindWord, ErrMsg& err)
{
    // Component k of the complementarity gets the number of the coefficient's component it
    // corresponds to. If the complementarity ranges over a subset holding elements 2 and 4 of the
    // coefficient's set, the map is 2, 4.
    const auto& m = tables::hsinc1();
    closure::ArgumentList args;
    args.nargs = static_cast<std::int32_t>(sets_.size());
    args.sets = sets_;
    args.elements.assign(sets_.size(), services::blanks(12));
    const closure::ObjectTables coefficients{m.numcs, whole(m.csnam), whole(m.csnind), whole(m.csstn)};
    const closure::NamedVariables named{coefficients, false, {}};
    closure::ComponentsFound found;
    // The word has two uses: it goes into the messages, and "Variable" alone selects `map_`, while
    // other words fill `boundMap_`.
    std::vector<std::int32_t>& list = kindWord == "Variable" ? map_ : boundMap_;
    list.assign(static_cast<std::size_t>(std::max<std::int64_t>(rq_.mmcomp, n_)), 0);
    closure::clcmpa(m.csnam(csno), args, closure::runSetTables(), closure::runSubsetTables(), named,
                    static_cast<std::int32_t>(list.size()), "MMCOMP", 0, list, found, err);
    if (kTrace.failed(err)) return false;
    // Each of the `n_` components needs exactly one partner; with another count the loops over the
    // map would read entries that were never filled.
    if (found.count != n_) {
        kTrace.internal("E-NCOMP/ESIZE problem", err);
        return false;
    }
    if (!found.accepted) {
        kTrace.internal("E-ARGOK problem", err);
        return false;
    }
    // From here on the map is complete but out of order, as when a subset lists its elements in
    // another order than the set does. That is the user's to put right, so the cause is explained
    // at length before the request fails.
    if (found.increasing) return true;
    const std::string name = services::trimmed(cpName(tables::hscomp(), i));
    const auto nsets = static_cast<std::int32_t>(sets_.size());
    const std::string coefficientLine = std::string(R"(\n  The Complementarity )") + std::string(kindWord) + " \"" +
                                        services::trimmed(m.csnam(csno)) + "\" has " +
                                        std::to_string(m.csnind(csno)) + " arguments.";
    if (!say(R"(\n \%\% Complementarity %t.)", "\"" + name + "\"", err) ||
        !say2(R"(\n  The Complementarity statement ranges over %i sets.)", R"(\x)", " ", " ", nsets, err) ||
        !say(R"(%t)", coefficientLine, err) ||
        !say2(" For at least one of these %i sets, the elements are not", R"(\x)", " ", " ", nsets, err))
        return false;
    services::zvto2(R"(\n  in the same order as the elements of the\n  %t %t.)", R"(\x)",
                    "corresponding argument of the Complementarity", kindWord, 0, 0, err);
    if (kTrace.failed(err)) return false;
    services::zvto(R"(\n Unfortunately, this is not allowed.)", err);
    if (kTrace.failed(err)) return false;
    manref::manreftt("zkd2.4.14", "[See section 4.14 of ZKD-2.]", err);
    if (kTrace.failed(err)) return false;
    if (!say(R"( [However, it should be easy for you to change the order\n%t)", "  of the elements in the relevant subset.]",
             err))
        return false;
    return kTrace.failFalse("E-Element order problem for a Complementarity", err);
}

// Copies levels into one block of `values_`. With `select` the components are picked through
// `map_`, so that map must be the coefficient's own when this is called; without it they are taken
// as they stand, which suits the expression, whose components are the complementarity's own.
bool StateChecks::levelsInto(std::span<const float> levels, std::int32_t csno, bool select, std::int64_t blockNo,
                             ErrMsg& err)
{
    const auto& m = tables::hsinc1();
    linear::PqcplvArgs a;
    a.vcsn = csno;
    a.select = select ? 1 : 0;
    a.count = static_cast<std::int32_t>(n_);
    a.source = levels;
    a.drcmx = static_cast<std::int32_t>(values_.size());
    a.dest = values_;
    // The block's start counted from 0, in step with `block`: block 3 with `n_` = 5 starts at 15.
    a.at = static_cast<std::int32_t>(blockNo * n_);
    a.csdif = whole(m.csdif);
    a.numvc = m.numvc;
    a.vcstat = whole(m.vcstat);
    a.ncp = whole(m.ncp);
    a.vclev = whole(m.vclev);
    a.list = map_;
    linear::pqcplv(a, err);
    return !kTrace.failed(err);
}

// Needs `map_` to be the variable's map and the three condensed numbers to be set. All three kinds
// of trouble are counted and reported before the failure, so the user sees them together and not
// one a run.
bool StateChecks::closureCheck(std::int32_t i, ErrMsg& err)
{
    const auto& m = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    const std::string name = services::trimmed(cpName(tables::hscomp(), i));
    // `colbfc` is the offset in front of a variable's first component, so component k, counted
    // from 1, is at offset plus k.
    const auto column = [&](std::int32_t cv, std::int64_t k) { return static_cast<std::int64_t>(m.colbfc(cv)) + k; };
    std::int32_t exoVariable = 0, exoExpression = 0, shockedDummy = 0;
    for (std::int64_t k = 1; k <= n_; ++k) {
        // Only the components the complementarity uses are tested, hence the map: the variable may
        // range over more. The expression and dummy variables have just the complementarity's
        // components and are counted directly.
        if (t5.bgset1(column(cvVariable_, map_[at(k)])) == 'x') ++exoVariable;
        if (t5.bgset1(column(cvExpression_, k)) == 'x') ++exoExpression;
        if (t5.sbset1(column(cvDummy_, k)) == 'y') ++shockedDummy;
    }
    const auto varName = [&](std::int32_t cv) { return services::trimmed(m.cvcnam(cv)); };
    if (exoVariable > 0) {
        if (!say(R"(\n \%\% Complementarity %t. All components of the)", name, err) ||
            !say2(R"(\n  variable %t relevant to this complementarity must be %t.)", R"(\x)", varName(cvVariable_),
                  "endogenous", 0, err) ||
            !say2(R"(\n However, %i such components are exogenous.)", R"(\x)", " ", " ", exoVariable, err))
            return false;
    }
    if (exoExpression > 0) {
        if (!say(R"(\n \%\% Complementarity %t. All components of the)", name, err) ||
            !say2(R"(\n  complementarity expression variable %t must be %t.)", R"(\x)", varName(cvExpression_),
                  "endogenous", 0, err) ||
            !say2(R"(\n However, %i components are exogenous.)", R"(\x)", " ", " ", exoExpression, err))
            return false;
    }
    if (shockedDummy > 0) {
        if (!say(R"(\n \%\% Complementarity %t. No components of the)", name, err) ||
            !say2(R"(\n  complementarity dummy variable %t can be %t.)", R"(\x)", varName(cvDummy_), "shocked", 0,
                  err) ||
            !say2(R"(\n However, %i components are shocked.)", R"(\x)", " ", " ", shockedDummy, err))
            return false;
    }
    if (exoVariable > 0 || exoExpression > 0 || shockedDummy > 0)
        return kTrace.failFalse("E-Problem with closure/shocks and complementarities", err);
    return true;
}

// `p` is the number of states used by the complementarities before this one. It is read here,
// passed to the state test and moved on only at the end, so a failure part way leaves it alone.
bool StateChecks::complementarity(std::int32_t i, std::int64_t& p, ErrMsg& err)
{
    const auto& c = tables::hscomp();
    auto& m = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    // 1. The complementarity being processed, said in the accurate run and at the ends.
    const std::string_view name = cpName(c, i);
    if (action_ == Action::Acc || action_ == Action::End || action_ == Action::EndSubint) {
        if (!say(" [Processing complementarity %t.]", services::trimmed(name), err)) return false;
    }
    // 2. Its lower and upper bounds.
    Bound lo, up;
    if (!bound(i, true, lo, err) || !bound(i, false, up, err)) return false;
    // 3. Whether its variables are all endogenous.
    const std::int32_t variable = cpint(c, i, CpRow::Variable);
    const std::int32_t expression = cpint(c, i, CpRow::ExpressionVariable);
    const std::int32_t dummy = cpint(c, i, CpRow::Dummy);
    // The three variables must have status 'c'. A variable that serves as a bound may also have
    // status 'b', but its difference variable must exist and be 'c'.
    bool member = m.vcstat(variable) == 'c' && m.vcstat(expression) == 'c' && m.vcstat(dummy) == 'c';
    for (const Bound* b : {&lo, &up}) {
        if (b->variable == 0) continue;
        const std::int32_t d = cpint(c, i, b == &lo ? CpRow::LowerDifference : CpRow::UpperDifference);
        const char s = m.vcstat(b->variable);
        member = member && (s == 'c' || s == 'b') && d > 0 && m.vcstat(d) == 'c';
    }
    if (!member) {
        if (!say(R"(\n A variable associated with a complementarity is \n%t)", "    not in the condensed system.", err))
            return false;
        return kTrace.failFalse("E-Var assoc with complementarity not in condensed", err);
    }
    cvVariable_ = condensedNumber(variable);
    cvExpression_ = condensedNumber(expression);
    cvDummy_ = condensedNumber(dummy);
    // 4. The sets of its levels coefficients.
    const std::int32_t xCoefficient = cpint(c, i, CpRow::VariableLevels);
    const std::int32_t eCoefficient = cpint(c, i, CpRow::ExpressionLevels);
    if (m.csnind(xCoefficient) != m.csnind(eCoefficient)) return kTrace.failFalse("E-ADCIM problem", err);
    // The expression's sets define the complementarity's components; the variable and the bounds
    // are fitted to them by their maps.
    sets_ = argumentSets(eCoefficient);
    if (sets_.size() > static_cast<std::size_t>(kMaxSets)) {
        kTrace.internal("E-ADCIM problem", err);
        return false;
    }
    setSizes_.fill(1);
    n_ = 1;
    for (std::size_t k = 0; k < sets_.size(); ++k) {
        setSizes_[k] = std::max(t5.ssz(sets_[k]), 0);
        // Sets of 3 and 4 elements give 12 components, no sets give 1, and an empty set gives 0,
        // in which case the loops below do nothing.
        n_ *= setSizes_[k];
    }
    // The states of the complementarity are kept at the expression
    // variable's components: the two counts must agree.
    if (n_ != m.cvcncp(cvExpression_) || p + n_ > c.dcpcst) {
        kTrace.internal("E-NCOMP/ESIZE problem", err);
        return false;
    }
    // 5. The places of its values in the work array.
    const std::int64_t nx = valuesOf(xCoefficient), ne = valuesOf(eCoefficient);
    std::int64_t need = nx + ne;
    for (Bound* b : {&lo, &up}) {
        if (!b->exists || b->kind != 'a') continue;
        b->memoryAt = need;
        need += b->values;
    }
    auto& rc = tables::hsinc4();
    auto& uc = tables::hsinc7();
    if (need > rc.drcmem || need > rc.rcmem.size()) return kTrace.failFalse("E-DRCMEM too small", err);
    if (need > uc.ducmem || need > uc.ucmem.size()) return kTrace.failFalse("E-DUCMEM too small", err);
    const std::span<float> rcmem = whole(rc.rcmem);
    const std::span<float> ucmem = whole(uc.ucmem);
    const std::span<std::int32_t> icmem = whole(rc.icmem);
    // These two flags choose the sources. Values before come from `rcmem` for "end-step" and the
    // report of states, otherwise from `levelsBefore`. Values after come from `ucmem` for the
    // accurate run and "end-step", are copied from those before for the report, and otherwise come
    // from `levelsAfter`.
    const bool current = action_ == Action::EndStep || action_ == Action::RepStates;
    const bool updated = action_ == Action::Acc || action_ == Action::EndStep;
    if (current) {
        linear::pqctri(xCoefficient, rcmem, 1, icmem, 1, err);
        if (!err.isError()) linear::pqctri(eCoefficient, rcmem, static_cast<std::int32_t>(1 + nx), icmem, 1, err);
        if (kTrace.failed(err)) return false;
    }
    // Bounds are read for every action, unlike the variable and expression: one that holds no
    // variable has its values nowhere else.
    for (const Bound* b : {&lo, &up}) {
        if (!b->exists || b->kind != 'a') continue;
        linear::pqctri(b->coefficient, rcmem, static_cast<std::int32_t>(1 + b->memoryAt), icmem, 1, err);
        if (kTrace.failed(err)) return false;
    }
    if (updated) {
        linear::pqutv(xCoefficient, ucmem, 1, err);
        if (!err.isError()) linear::pqutv(eCoefficient, ucmem, static_cast<std::int32_t>(1 + nx), err);
        for (const Bound* b : {&lo, &up}) {
            // A bound that holds no variable has no updated values, so it is passed over; the
            // copying below uses its `rcmem` values for both blocks.
            if (err.isError() || !b->exists || b->kind != 'a' || b->variable == 0) continue;
            linear::pqutv(b->coefficient, ucmem, static_cast<std::int32_t>(1 + b->memoryAt), err);
        }
        if (kTrace.failed(err)) return false;
    }
    // 6. The work array and its values.
    if (!services::tryAllocate(values_, static_cast<std::size_t>(8 * std::max<std::int64_t>(n_, 1)), 0.0f)) {
        kTrace.noMemory(err);
        return false;
    }
    const bool levels = action_ == Action::Acc || action_ == Action::EndSubint || action_ == Action::End;
    // Bound blocks first, each with its own map.
    for (Bound* b : {&lo, &up}) {
        if (!b->exists || b->kind != 'a') continue;
        if (!mapOf(i, b->coefficient, b == &lo ? "Lower Bound" : "Upper Bound", err)) return false;
        // The block after is found as `pre + 1`, which relies on each Pre and Post pair being
        // neighbours in the `Block` enumeration.
        const int pre = b == &lo ? kLPre : kUPre;
        float* before = block(pre);
        float* after = block(pre + 1);
        for (std::int64_t k = 1; k <= n_; ++k) {
            const std::size_t from = static_cast<std::size_t>(b->memoryAt) + at(boundMap_[at(k)]);
            before[at(k)] = rcmem[from];
            after[at(k)] = b->variable != 0 && updated ? ucmem[from] : rcmem[from];
        }
        // Replaces what was just copied. In the accurate run only the values before are replaced,
        // because those after already came from `ucmem`; at the end of a subinterval or of the
        // simulation both are.
        if (b->variable != 0 && levels) {
            // A bound variable's levels come from the levels arrays, through
            // the bound's own map.
            map_.swap(boundMap_);
            // `levelsInto` reads `map_`, so the bound's map stands in for it during the two calls.
            // The swap back comes before the test of `ok`, so the maps are in their places on
            // either way out.
            const bool ok = levelsInto(rq_.levelsBefore, b->coefficient, true, pre, err) &&
                            (action_ == Action::Acc || levelsInto(rq_.levelsAfter, b->coefficient, true, pre + 1, err));
            map_.swap(boundMap_);
            if (!ok) return false;
        }
    }
    // Must come before the steps below: `levelsInto`, `closureCheck` and the state test all read
    // the variable's map from `map_`.
    if (!mapOf(i, xCoefficient, "Variable", err)) return false;
    float* xPre = block(kXPre);
    float* xPost = block(kXPost);
    float* ePre = block(kEPre);
    float* ePost = block(kEPost);
    if (current) {
        // The variable is picked through its map and the expression in plain order. With `nx` = 4
        // and the map 2, 4, the variable's values come from indices 1 and 3 and the expression's
        // from 4 and 5.
        for (std::int64_t k = 1; k <= n_; ++k) {
            xPre[at(k)] = rcmem[at(map_[at(k)])];
            ePre[at(k)] = rcmem[static_cast<std::size_t>(nx) + at(k)];
        }
    } else {
        if (!levelsInto(rq_.levelsBefore, xCoefficient, true, kXPre, err) ||
            !levelsInto(rq_.levelsBefore, eCoefficient, false, kEPre, err))
            return false;
    }
    if (updated) {
        for (std::int64_t k = 1; k <= n_; ++k) {
            xPost[at(k)] = ucmem[at(map_[at(k)])];
            ePost[at(k)] = ucmem[static_cast<std::size_t>(nx) + at(k)];
        }
    } else if (action_ == Action::RepStates) {
        // This report describes the states before a step, so there is no later value, and the test
        // sees no change.
        std::copy_n(xPre, n_, xPost);
        std::copy_n(ePre, n_, ePost);
    } else {
        if (!levelsInto(rq_.levelsAfter, xCoefficient, true, kXPost, err) ||
            !levelsInto(rq_.levelsAfter, eCoefficient, false, kEPost, err))
            return false;
    }
    // 7. The closure check after the first step.
    if (action_ == Action::EndStep && rq_.step == 1 && !closureCheck(i, err)) return false;
    // 9 (the limit first, so that nothing is tested on an array that
    // cannot be written).
    if (action_ == Action::End && sets_.size() > static_cast<std::size_t>(kSlcSets))
        return kTrace.failFalse("E-ACDIM=7 so cannot write CPINFO to SLC file", err);
    const bool both = lo.exists && up.exists;
    // Ten values a component with both bounds, otherwise eight: 12 components need 120 or 96
    // places. Other actions write no such array and get a single place.
    const std::size_t slcSize = action_ == Action::End ? static_cast<std::size_t>(n_) * (both ? 10 : 8) : 1;
    if (!services::tryAllocate(slc_, std::max<std::size_t>(slcSize, 1), 0.0f)) {
        kTrace.noMemory(err);
        return false;
    }
    // 8. The test of its states.
    const auto& t1 = tables::hsinc1();
    // The flag goes in with what earlier complementarities left in it and comes back through a
    // pointer, so it is copied to an integer and back round the call.
    std::int32_t problem = problem_ ? 1 : 0;
    StateTestCall call;
    call.action = rq_.action;
    call.name = name;
    call.number = i;
    call.count = c.numcp;
    call.boundKind = cpBoundKind(c, i);
    // The value spans stay empty for a bound that is a constant or is missing, as nothing was put
    // in its blocks.
    const auto toCpBound = [&](const Bound& b, int pre) {
        CpBound out;
        out.kind = b.kind;
        out.constant = b.constant;
        out.isVariable = b.variable != 0;
        out.boundVariable = b.boundVariable;
        out.difference = b.difference;
        if (b.exists && b.kind == 'a') {
            out.pre = {block(pre), static_cast<std::size_t>(n_)};
            out.post = {block(pre + 1), static_cast<std::size_t>(n_)};
        }
        return out;
    };
    call.lower = toCpBound(lo, kLPre);
    call.upper = toCpBound(up, kUPre);
    call.setSizes = std::span<const std::int32_t>(setSizes_.data(), sets_.size());
    const auto span = [&](int b) { return std::span<const float>(block(b), static_cast<std::size_t>(n_)); };
    call.xPre = span(kXPre);
    call.xPost = span(kXPost);
    call.ePre = span(kEPre);
    call.ePost = span(kEPost);
    call.variable = cvVariable_;
    call.expression = cvExpression_;
    call.dummy = cvDummy_;
    call.levelsName = t1.csnam(xCoefficient);
    call.variableType = t1.cvctp(cvVariable_);
    call.expressionType = t1.cvctp(cvExpression_);
    call.tables.numcvc = t1.numcvc;
    call.tables.cvcncp = whole(t1.cvcncp);
    call.tables.colbfc = whole(t1.colbfc);
    call.tables.excmp = rq_.lists->excmp;
    call.tables.endcmp = rq_.lists->endcmp;
    call.tables.shcomp = rq_.lists->shcomp;
    call.tables.objects = closure::runCondensedVariables();
    call.tables.sets = closure::runSetTables();
    call.shocks.bgset1 = whole(t5.bgset1);
    call.shocks.sbset1 = whole(t5.sbset1);
    call.shocks.shock = rq_.shock;
    call.shocks.mmshk = rq_.mmshk;
    call.shocks.tshock = rq_.tshock;
    call.shocks.totcol = t1.totcol;
    auto& cp = tables::hscomp();
    call.cpcst = std::span<std::int32_t>(cp.cpcst.data(), static_cast<std::size_t>(cp.dcpcst));
    call.position = p;
    call.step = rq_.step;
    call.startStatesWarned = rq_.startStatesWarned;
    call.componentMap = std::span<const std::int32_t>(map_.data(), static_cast<std::size_t>(n_));
    call.slc = slc_;
    call.problem = &problem;
    call.headingPrinted = headingPrinted_;
    call.approximateChoice = rq_.approximateChoice;
    call.expressionTolerance = cp.cpeactol(i);
    call.variableTolerance = cp.cpbactol(i);
    pqcps1(call, err);
    if (kTrace.failed(err)) return false;
    problem_ = problem != 0;
    // 9. Its states on the SLC file at the end.
    if (action_ == Action::End && rq_.slcFile && !writeSlc(i, lo, up, err)) return false;
    // 10. The position past its expression variable.
    p += t1.cvcncp(cvExpression_);
    return true;
}

// Relies on the state test having filled `slc_` for this complementarity. The array has one
// dimension for each set and a last one for the kinds of information.
bool StateChecks::writeSlc(std::int32_t i, const Bound& lo, const Bound& up, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    const auto& stel = tables::hsinc3().stel;
    // The element names of the sets whose names are known, then those of
    // "$CPINFO", in one table the labelling points into.
    std::vector<std::string> names, setNames, states;
    std::vector<std::int32_t> elad, numbers;
    for (const std::int32_t s : sets_) {
        setNames.push_back(t5.stnm(s));
        const char st = t5.stelst(s) == 'k' ? 'k' : 'u';
        states.emplace_back(1, st);
        numbers.push_back(0);
        // A place in `names` counted from 1. Known sets of 3 and 4 elements start at 1 and 4, and
        // "$CPINFO" at 8. A set whose elements are not known adds no names, so the next set gets
        // the same place.
        elad.push_back(static_cast<std::int32_t>(names.size()) + 1);
        if (st == 'k')
            for (std::int32_t e = 0; e < t5.ssz(s); ++e) names.push_back(stel(t5.elad(s) + e));
    }
    const std::vector<std::string> info = cpinfoElements(lo.exists, up.exists, services::pqdebg()(kDebugStateInfoElements) != 0);
    setNames.push_back(services::padded("$CPINFO", 12));
    states.emplace_back("k");
    numbers.push_back(0);
    elad.push_back(static_cast<std::int32_t>(names.size()) + 1);
    names.insert(names.end(), info.begin(), info.end());

    harray::Labelling lab;
    lab.labelling = true;
    lab.argCountIsDims = true;
    lab.acdim = static_cast<std::int32_t>(sets_.size() + 1);
    lab.coefName = " ";
    lab.setInfo = true;
    lab.stname = setNames;
    lab.stelst = states;
    lab.eltNumbers = numbers;
    lab.elad = elad;
    lab.mmel = static_cast<std::int32_t>(names.size());
    lab.stel = names;
    harray::Sizes7 dims = harray::kOnes7;
    // An empty set is given dimension 1 here but keeps its true size of 0 in `size` below, so the
    // two differ only for empty sets.
    for (std::size_t k = 0; k < sets_.size(); ++k) dims[k] = std::max(setSizes_[k], 1);
    dims[sets_.size()] = static_cast<std::int32_t>(info.size());
    harray::Sizes7 size = dims;
    for (std::size_t k = 0; k < sets_.size(); ++k) size[k] = setSizes_[k];
    std::string header = std::to_string(i);
    // Pads the number to three digits: 7 gives "C007" and 42 gives "C042". The `min` stops the
    // subtraction from going below zero, so 1000 gives "C1000".
    header = "C" + std::string(3 - std::min<std::size_t>(3, header.size()), '0') + header;
    const std::string longName = "Complementarity " + std::string(cpName(tables::hscomp(), i));
    harray::put7re(blocks::pqslc1().unit, header, harray::RealBlock{slc_, dims, harray::kOnes7, size}, lab, longName,
                   false, err);
    return !kTrace.failed(err);
}

// Closes the SLC file at the end of the simulation, brings the closure lists up to date after the
// accurate run, or closes the report. The judgement on problems comes last, after the file has
// been dealt with, because it may fail the run.
bool StateChecks::afterLast(ErrMsg& err)
{
    auto& t1 = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    if (action_ == Action::End && rq_.slcFile) {
        auto& slc = blocks::pqslc1();
        // Both ways mark the file as no longer open, but only a file that is kept is marked
        // complete.
        if (blocks::pqslc2().noSlcWanted != 0) {
            services::zvto("Closing and deleting new SLC file", err);
            if (kTrace.failed(err)) return false;
            harray::clnwhf(slc.unit, "delete", err);
            if (kTrace.failed(err)) return false;
        } else {
            services::zvfnrp("SLC file", slc.unit, err);
            if (kTrace.failed(err)) return false;
            harray::clnwhf(slc.unit, "keep", err);
            if (kTrace.failed(err)) return false;
            slc.complete = 1;
        }
        slc.open = 0;
    }
    // The reverse of the step in `run` that turns the lists into flags by column. The state test
    // works on the flags, so the exogenous, endogenous and shocked lists with their counts are
    // made again from them, and then the shocks are written out to match.
    if (action_ == Action::Acc) {
        ClosureLists& l = *rq_.lists;
        const std::span<const char> bg = whole(t5.bgset1), sb = whole(t5.sbset1);
        const std::span<const std::int32_t> ncp = whole(t1.cvcncp);
        closure::ssctl('x', 1, bg, t1.numcvc, ncp, 0, l.excmp, "MMLIST", 0, l.exlst, l.texlst, err);
        if (!err.isError()) closure::ssctl('n', 1, bg, t1.numcvc, ncp, 0, l.endcmp, "MMLIST", 0, l.endlst, l.tndlst, err);
        if (!err.isError()) closure::ssctl('y', 1, sb, t1.numcvc, ncp, 0, l.shcomp, "MMLIST", 0, l.shlst, l.tshlst, err);
        if (kTrace.failed(err)) return false;
        closure::rewriteCopiedShocks(rq_.swkUnit,
                                     std::span<const float>(rq_.shock->data(), static_cast<std::size_t>(rq_.shock->size())),
                                     *rq_.tshock, err);
        if (kTrace.failed(err)) return false;
    }
    if (action_ == Action::RepStates) {
        if (!say2(R"(\n End of pre-step state information which you may need)",
                  R"(\n  in order to analyse this singularity problem.)", " ", " ", 0, err))
            return false;
        services::zvto(R"(\n ** Earlier fatal error because LHS matrix is singular.)", err);
        if (kTrace.failed(err)) return false;
        if (!say(" Search the LOG file from the top looking for %t in", "\"singular\"", err) ||
            !say(R"(\n  order to find the start of this very %t. **\n)", "long error message", err))
            return false;
    }
    // Left to the two closing actions, so a problem found during a step or the accurate run does
    // not stop the run here.
    if ((action_ == Action::EndSubint || action_ == Action::End) && problem_) return problems(err);
    return true;
}

// Decides what reported problems lead to. Automatic accuracy tells the caller to shorten the
// subinterval; otherwise the setting in `cplog6` chooses between a failure and a warning, with
// wording that depends on whether an approximate run was made.
bool StateChecks::problems(ErrMsg& err)
{
    const bool fatal = blocks::cplog6().stateBoundErrorsFatal == 1;
    if (rq_.automaticAccuracy) {
        // The answer goes back through the pointer, which may be null, and not through `err`,
        // since the run is to go on with a shorter subinterval.
        if (rq_.complementarityOk != nullptr) *rq_.complementarityOk = 0;
        return say(R"(\n [Because of errors reported earlier, %t.]\n)", "will reduce subinterval length", err);
    }
    const std::string statement = "\"complementarity do_approx_run = no ;\"";
    const std::string_view rerun = "from your Command file and then rerun the simulation.";
    if (rq_.approxRun) {
        if (fatal) {
            if (!say(R"(\n \%\% Stopping because of errors reported earlier\n%t.)",
                     "    with the accurate complementarity simulation", err))
                return false;
            if (blocks::pqlg1()(21) != 0) {
                services::zvto(R"(\n  [Keeping Solution file to help you anlayse the problem.])", err);
                if (kTrace.failed(err)) return false;
            }
            return kTrace.failFalse("E-Problem with accurate simulation", err);
        }
        if (!say(R"(\n \%\%WARNING. Not stopping despite errors noted earlier\n%t.)",
                 "    with the accurate complementarity simulation", err))
            return false;
        services::zvwrnAdd();
        // The warning is left in `err` while the answer is true, so the caller gets the text
        // although processing did not fail. The warning further down works the same way.
        err.set("W-Problem with accurate simulation");
        return true;
    }
    if (fatal) {
        services::zvto(R"(\n \%\% Stopping because of state changes reported earlier.)", err);
        if (kTrace.failed(err)) return false;
        if (!say2(R"(\n \%\% You should remove the statement\n   %t\n    %t)", R"(\x)", statement, rerun, 0, err))
            return false;
        return kTrace.failFalse("E-Need to do approx and accurate runs", err);
    }
    services::zvto(R"(\n\%\%WARNING Not stopping despite state changes noted earlier)", err);
    if (kTrace.failed(err)) return false;
    if (!say2(R"(\n \%\% Maybe you should remove the statement\n   %t\n    %t)", R"(\x)", statement, rerun, 0, err))
        return false;
    services::zvwrnAdd();
    err.set("W-Need to do approx and accurate runs");
    return true;
}

// The order matters: numbers from the file are checked before they index a table, the flags are
// set before the state test reads them, and the states exist before a position in them is used.
void StateChecks::run(ErrMsg& err)
{
    const auto& c = tables::hscomp();
    const auto& t1 = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    // CPINT comes from the Auxiliary Table file: its numbers are checked
    // against the tables before any is used as an index.
    if (!checkComplementarities(c, t1.numcs, t1.numvc, kTrace, err)) return;
    if (rq_.lists == nullptr || rq_.shock == nullptr || rq_.mmshk == nullptr || rq_.tshock == nullptr)
        return kTrace.internal("E-Closure lists not given", err);
    // 3. The closure's exogenous and shocked components, in the accurate run and after the first step.
    if (action_ == Action::Acc || (action_ == Action::EndStep && rq_.step == 1)) {
        // Turns the lists into one flag a column: 'x' for exogenous and 'y' for shocked
        // components, 'n' for the rest. `closureCheck` and the state test read these flags, so
        // they must be set before the first complementarity. Only the first `texlst` and `tshlst`
        // entries of the lists are in use.
        const ClosureLists* l = rq_.lists;
        const std::span<const std::int32_t> ncp = whole(t1.cvcncp);
        closure::ssltc('x', 'n', l->excmp, l->exlst.first(static_cast<std::size_t>(l->texlst)), ncp, t1.totcol,
                       t1.numcvc, whole(t5.bgset1), 1, err);
        if (!err.isError())
            closure::ssltc('y', 'n', l->shcomp, l->shlst.first(static_cast<std::size_t>(l->tshlst)), ncp, t1.totcol,
                           t1.numcvc, whole(t5.sbset1), 1, err);
        if (kTrace.failed(err)) return;
    }
    // 4. The states' arrays.
    if (!allocateStates(err)) return;
    // 5. The report's headings.
    if (!headings(err)) return;
    // 6. Each complementarity in turn.
    std::int64_t p = 0;
    // The first failure ends the loop, since `p` would no longer be right for the
    // complementarities after it.
    for (std::int32_t i = 1; i <= c.numcp; ++i)
        if (!complementarity(i, p, err)) return;
    // 7. What follows the last.
    if (!afterLast(err)) return;
}

}  // namespace

void pqcpsc(const StateCheckRequest& rq, ErrMsg& err)
{
    // The word is turned into an action before an object is made, so the methods above never meet
    // an unknown one.
    const Action action = cpAction(rq.action);
    if (action == Action::Unknown) return kTrace.internal("E-Unexpected ACTION", err);
    StateChecks(rq, action).run(err);
}

}  // namespace multistep
