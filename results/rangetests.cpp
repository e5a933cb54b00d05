/*
 * Tests coefficient values against bounds and keeps the run's warning totals. pqirwa resets the
 * counters and print limits in blocks pqrcw1 and pqbas1 and must run before the tests; pqcuv then
 * tests one coefficient per call, raising the counter of its kind of value; pqerwa prints the
 * totals at the end. The settings in pqrcw2 and the automatic accuracy flag decide whether a
 * failure is only a warning or clears the caller's flags.
 */
#include "results/rangetests.hpp"

#include <array>
#include <cmath>
#include <string>

#include "blocks/pqbas1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"
#include "tables/modelsizes.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kPqcuv{"PQCUV"};

// What differs between the three kinds of value.
struct KindOfValue {
    std::string_view warning;
    std::string_view word;
    std::int32_t* count;
    std::int32_t limit;
};

[[nodiscard]] bool kindOf(char when, KindOfValue& kind)
{
    auto& w = blocks::pqrcw1();
    switch (when) {
    case 's': kind = {"W-Initial value out of range", "initial", &w.initialCount, w.initialLimit}; return true;
    case 'u': kind = {"W-Updated value out of range", "updated", &w.updatedCount, w.updatedLimit}; return true;
    case 'e': kind = {"W-Extrapolated value out of range", "extrapolated", &w.extrapolatedCount, w.extrapolatedLimit};
        return true;
    default: return false;
    }
}

// True when V breaks the restriction "V <relation> X".  A value that is
// not a finite number (NaN, +Inf, -Inf) lies in no range: a NaN compares
// false with every bound and would slip through every relation, and an
// infinity is no value a model's data can hold.
[[nodiscard]] bool fails(std::string_view relation, float v, float x)
{
    if (!std::isfinite(v)) return true;
    if (relation == "GE") return v < x;
    if (relation == "GT") return v <= x;
    if (relation == "LE") return v > x;
    // Reached only for "LT", because pqcuv rejects other operators before testing a value.
    return v >= x;   // "LT"
}

// The failure is more than a warning: the setting for this kind of value
// asks for the subinterval to be redone (or the run stopped).
[[nodiscard]] bool failureCounts(char when)
{
    // The letters 'u' and 'e' in updatedValues limit the demand to one kind: with 'u' a failing
    // extrapolated value is only a warning, with 'e' a failing updated value is. The letter 'w'
    // makes both warnings.
    const auto& s = blocks::pqrcw2();
    if (when == 's') return s.initialValues != 'w';
    if (when == 'u') return s.updatedValues != 'e' && s.updatedValues != 'w';
    return s.updatedValues != 'u' && s.updatedValues != 'w';
}

// The two report lines of one failing component at element positions `pos`.
[[nodiscard]] bool reportFailure(const statements::RangeTest& t, const KindOfValue& kind, const std::array<std::int32_t, 7>& pos,
                   float v, ErrMsg& err)
{
    const std::string head = std::string(R"(\n \%\% Test that )") + std::string(kind.word) + " values of %t %t %t fails since";
    zvtog("t", 0, head, R"(\x)", R"(\x)", t.name, t.relation, t.bound, 0, 0, 0.0f, 0.0f, err);
    if (kPqcuv.failed(err)) return false;
    // The component's label is built from the element positions, so pos must match the value being
    // reported.
    std::string name = blanks(128);
    std::int32_t length = 0;
    tables::pqcvac("cs", t.coefficient, false, 0, pos, ",", false, name, length, err);
    if (kPqcuv.failed(err)) return false;
    zvto2r("   %t=%r", R"(\x)", name, " ", v, 0.0f, err);
    return !kPqcuv.failed(err);
}

}  // namespace

void pqirwa(ErrMsg& err)
{
    auto& w = blocks::pqrcw1();
    w.initialCount = w.updatedCount = w.extrapolatedCount = 0;
    w.initialLimit = w.updatedLimit = w.extrapolatedLimit = 5;
    auto& b = blocks::pqbas1();
    b.naswn = 0;
    b.mxaswn = 5;
    b.mxassfailpos = 20;
    err.clear();
}

// Checks the bound, operator and kind first, then visits every value, and settles the flags only
// after the loop. inRange is only ever cleared here, never set. A failure to print returns early
// with both flags as they were or as set so far.
void pqcuv(const statements::RangeTest& t, std::int32_t& inRange, std::int32_t& accepted, ErrMsg& err)
{
    err.clear();
    int ok = 0;
    float x = 0.0f;
    zvchtr(t.bound, ok, x, err);
    if (kPqcuv.failed(err)) return;
    if (ok == 0) return kPqcuv.internal("E-Not a real", err);
    const std::string_view op = t.relation;
    if (op != "GE" && op != "GT" && op != "LE" && op != "LT") {
        return kPqcuv.unexpected("OP:", t.relation, err);
    }
    KindOfValue kind;
    if (!kindOf(t.when, kind)) return kPqcuv.unexpected("kind of value:", std::string(1, t.when), err);

    // The values are laid out over the index bounds, first index fastest;
    // a bound below 1 leaves nothing to visit.
    std::array<std::int64_t, 7> bounds{};
    // With an empty index range total stays 0, no value is visited and the test counts as passed.
    bool empty = false;
    for (std::size_t k = 0; k < 7; ++k) {
        bounds[k] = t.sizes[k];
        if (bounds[k] < 1) empty = true;
    }
    std::int64_t total = 0;
    if (!empty) {
        // The product of the sizes is checked for overflow as well as against the values given, so
        // the loop cannot read past them.
        if (!checkedProduct(bounds, total) || total > static_cast<std::int64_t>(t.values.size()))
            return kPqcuv.internal("E-Fewer values than components of " + std::string(trimmedView(t.name)), err);
    }

    const bool automatic = blocks::pqrcw1().automaticAccuracy != 0;
    const bool reportEvery = pqdebg()(kDebugRangeTestReport) != 0;
    bool anyFailed = false;
    ErrMsg warning;
    std::array<std::int32_t, 7> pos{1, 1, 1, 1, 1, 1, 1};
    for (std::int64_t i = 0; i < total; ++i) {
        const float v = t.values[static_cast<std::size_t>(i)];
        if (fails(op, v, x)) {
            const bool first = !anyFailed;
            anyFailed = true;
            bool counted = false, mayPrint = false;
            // Each failing initial value is counted, but for updated and extrapolated values only
            // the first failure in a call, unless the debug switch asks for all. Three failing
            // components thus add 3 for 's' and 1 for 'u'.
            if (t.when == 's' || first || reportEvery) {
                counted = true;
                ++*kind.count;
                if (!automatic) {
                    warning.set(kind.warning);
                    // The count has already been raised, so with a limit of 5 the fifth failure is
                    // printed and the sixth only counted.
                    mayPrint = *kind.count <= kind.limit;
                }
            }
            // Under automatic accuracy the print limit does not apply and no warning is set; each
            // counted failure is reported.
            const bool report = automatic ? counted : (mayPrint || reportEvery);
            if (report && !reportFailure(t, kind, pos, v, err)) return;
        }
        // Next element position, the first index fastest.
        for (std::size_t k = 0; k < 7; ++k) {
            if (pos[k] < bounds[k]) {
                ++pos[k];
                break;
            }
            pos[k] = 1;
        }
    }

    if (!anyFailed) {
        accepted = 1;
    } else {
        // Without automatic accuracy a failure that counts clears inRange only; accepted keeps the
        // caller's value.
        if (failureCounts(t.when)) {
            inRange = 0;
            if (automatic) accepted = 0;
        }
        // A subinterval already at its minimum length cannot usefully be redone, so with action
        // 'c' the step is accepted after all. inRange stays cleared, and initial values are
        // excluded.
        if (automatic && t.when != 's' && t.minimumSubintervalLength >= static_cast<float>(t.subintervalLength) &&
            t.action == 'c') {
            accepted = 1;
            if (!kPqcuv.print("(But continuing since subinterval length is minimum.)", err)) return;
        }
    }
    if (accepted == 0) {
        if (t.when == 'u' && !kPqcuv.print(R"( Redoing this subinterval.\n)", err)) return;
        if (t.when == 'e' && !kPqcuv.print(" (Will redo this subinterval.)", err)) return;
    }
    // The warning is kept apart until now because the print calls above use err themselves. It is
    // blank when nothing failed or accuracy is automatic.
    err = warning;
}

void pqerwa(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQERWA"};
    err.clear();
    const auto& w = blocks::pqrcw1();
    // The counts include failures beyond the print limits, so this total can exceed the number of
    // reports in the log.
    const std::int32_t total = w.initialCount + w.updatedCount + w.extrapolatedCount;
    if (total >= 1) {
        zvtog("t", 0, R"(\n \%\%WARNING. There have been %i range-check warnings.)",
              R"(\n  [Search for '\%\% Test that ' in your log \n%s)", R"(\x)",
              "    file to see the first few of each type of these warnings.]", " ", " ", total, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        std::string kinds = " ";
        // Only kinds with at least one warning are named.
        if (w.initialCount >= 1) kinds += "Initial ";
        if (w.updatedCount >= 1) kinds += "Updated ";
        if (w.extrapolatedCount >= 1) kinds += "Extrapolated ";
        zvto1(R"(  These warnings relate to the following types of values:\n%t)", kinds, 0, err);
        if (kTrace.failed(err)) return;
    }
    const auto& b = blocks::pqbas1();
    if (b.naswn >= 1) {
        zvtog("t", 0, R"(\n \%\%WARNING. There have been %i warnings that %s.)",
              R"(\n  [Search for "\%\% Assertion " or "\%\% This assertion"\n%s)", R"(\x)", "an assertion failed",
              " in your log file to see the first few of these warnings.]", " ", b.naswn, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        zvtog("t", 0, " The values of the Coefficients and Variables involved in",
              R"(  these assertion failures are in Header Array file\n  "%t".)", R"(\x)", b.assertfailfilename, " ", " ",
              0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace results
