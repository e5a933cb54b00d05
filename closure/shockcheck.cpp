/*
 * Compares the computed solution of the exogenous components with the shocks they were given. The
 * stored lists are read first, then the expected values, and from the lists come maps with one
 * mark per column. A single walk over the model variables then keeps several running positions in
 * step and tests each eligible component. A mismatch does not raise an error: it is counted, and
 * its description is kept in shared blocks. An error is returned when input or output fails or the
 * tables and lists do not agree with each other, and at the final moment the solution is also
 * overwritten with the exact shocks.
 */
#include "closure/shockcheck.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/shsolcheck1.hpp"
#include "blocks/shsolcheck2.hpp"
#include "closure/componentlist.hpp"
#include "closure/shockfile.hpp"
#include "closure/shockservices.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "sets/memsharing.hpp"
#include "tables/modelsizes.hpp"

namespace closure {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQCSHS"};
constexpr std::string_view kNewtonVariable = "$del_Newton";

// Turns a position counted from 1 into a vector index. It makes no range test, so callers must
// have checked the position.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Gives exactly 80 characters, padding a shorter text with blanks and cutting a longer one.
std::string line80(std::string text)
{
    text.resize(80, ' ');
    return text;
}

// counts has one entry per condensed variable. list is allocated at full room, and only its first
// length entries are meaningful.
struct Lists {
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> list;
    std::int32_t length = 0;
};

// One failure, recorded in the blocks.
struct Failure {
    bool shocked = false;   // a shocked component, else exogenous and not shocked
    // When set, error is |1 - solval/shval|; otherwise it is an absolute difference or size.
    bool ratio = false;
    float error = 0.0f;
    float shval = 0.0f;
    float solval = 0.0f;
};

// Keeps the description of the first failure and only counts later ones. With the every-one switch
// on, each failure replaces the stored lines and is printed as well. The error message is set only
// when building or printing the text fails, not for the mismatch itself.
void record(const ShockCheckRequest& rq, std::int32_t variable, std::int32_t component, const Failure& f,
            ErrMsg& err)
{
    blocks::Shsolcheck1& w = blocks::shsolcheck1();
    const bool everyOne = services::pqdebg()(kDebugShockCheckEveryOne) != 0;
    if (w.recorded != 0 && !everyOne) {
        w.recorded = 1;
        ++w.failures;
        return;
    }
    std::string text(128, ' ');
    std::int32_t length = 0;
    const std::array<std::int32_t, 7> positions{};
    tables::pqcvac("va", variable, true, component, positions, ",", false, text, length, err);
    if (kTrace.failed(err)) return;
    auto& lines = blocks::shsolcheck2().lines;
    const bool endmstsl = rq.moment == "endmstsl";
    lines[0] = line80(" %%  There was a problem accumulating the results for");
    lines[1] = line80(" " + std::string(services::trimmedView(text)) +
                      (f.shocked ? " (which is a shocked component)." : " which is exogenous and not shocked."));
    // The full stop is left off at the end of a multi-step solution, because the sentence goes on
    // in the next line.
    lines[2] = line80(" This happened in subinterval number " + std::to_string(rq.subinterval) + (endmstsl ? "" : "."));
    const std::string kind = f.ratio ? " [Error reported is a ratio.]" : " [Error reported is a difference.]";
    if (endmstsl) {
        lines[3] = line80("    at the end of multi-step solution number " + std::to_string(rq.calculation) + ".");
        lines[4] = line80(kind);
    } else {
        lines[3] = line80(kind);
        lines[4] = line80("");
    }
    w.size = f.error;
    w.recorded = 1;
    ++w.failures;
    if (!everyOne) return;
    for (const std::string& l : lines) {
        // The fifth line is blank unless the check came at the end of a multi-step solution, and
        // blank lines are not printed.
        if (services::sigLen(l) == 0) continue;
        services::zvto1("%t", l, 0, err);
        if (kTrace.failed(err)) return;
    }
    services::zvto2rb(" [Size of error is %r.]", R"(\x)", f.error, 0.0f, err);
    if (!err.isError()) {
        if (f.shocked)
            services::zvto2rb("SHVAL=%r, SOLVAL=%r", R"(\x)", f.shval, f.solval, err);
        else
            services::zvto2rb("SOLVAL=%r", R"(\x)", f.solval, 0.0f, err);
    }
    if (kTrace.failed(err)) return;
}

}  // namespace

// Three moments are accepted: the end of a multi-step solution ("endmstsl"), of a subinterval
// ("endint") and of the run ("end"). The first looks at one column of mstsol, the other two at
// endsol.
void pqcshs(const ShockCheckRequest& rq, const ShockCheckTables& t, ShockCheckResults& res, ErrMsg& err)
{
    // 1. The tolerances and the moment of the check.
    const bool tight = services::pqdebg()(kDebugShockCheckTight) != 0;
    // r is the relative tolerance and a the absolute one for very small shocks. With r = 0.01 a
    // shock of 5 accepts results from about 4.95 to 5.05; with a = 0.0002 a shock of 0.0001
    // accepts 0.00025, which is off by 0.00015.
    const float r = tight ? 1E-07f : 0.01f;
    const float a = tight ? 2E-11f : 0.0002f;
    const std::string_view moment = services::trimmedView(rq.moment);
    const bool endmstsl = moment == "endmstsl";
    const bool end = moment == "end";
    if (!endmstsl && !end && moment != "endint") return kTrace.unexpected("WhenCalled:", rq.moment, err);
    // The total shocks apply at the end, or when the subintervals done and this one add up to the
    // whole. The limit just below 1 allows for rounding: 0.75 + 0.25 counts as full, 0.5 + 0.25
    // does not.
    const bool full = end || (moment == "endint" && rq.done + rq.length >= static_cast<double>(0.999995f));
    // Only the end of a multi-step solution can use copied shocks, so full and copied are never
    // both true.
    const bool copied = endmstsl && blocks::cplog1().word1 != 0;
    // The shared counter runs on across calls; this starting value lets the last step report only
    // the failures added here.
    const std::int32_t failuresBefore = blocks::shsolcheck1().failures;
    // 2. The lists and maps of the check.
    std::vector<float> expected;
    Lists storedExo, storedShock;
    std::vector<char> exoMap, shockMap, inUseMap;
    // Sizes of at least 1 keep the buffers valid for a model with no condensed variables or no
    // columns.
    const auto nvar = std::max(1, t.condensed);
    const auto room = std::max(1, t.listRoom);
    const auto cols = std::max(1, t.columns);
    if (!services::tryAllocate(expected, std::max(1, t.shockRoom), 0.0f) ||
        !services::tryAllocate(storedExo.counts, nvar, 0) || !services::tryAllocate(storedExo.list, room, 0) ||
        !services::tryAllocate(storedShock.counts, nvar, 0) || !services::tryAllocate(storedShock.list, room, 0) ||
        !services::tryAllocate(exoMap, cols, 'n') || !services::tryAllocate(shockMap, cols, 'n') ||
        !services::tryAllocate(inUseMap, cols, 'n'))
        return kTrace.noMemory(err);
    // 3. The stored exogenous and shocked lists.
    readShockList(rq.swkUnit, kExogenousListHeader, t.condensed, t.cvcncp, storedExo.counts, storedExo.length,
                  storedExo.list, kTrace, err);
    if (err.isError()) return;
    readShockList(rq.swkUnit, kShockedListHeader, t.condensed, t.cvcncp, storedShock.counts, storedShock.length,
                  storedShock.list, kTrace, err);
    if (err.isError()) return;
    // 5 (the list in use fixes how many values are expected).
    const std::span<const std::int32_t> useCounts = copied ? t.shocked : std::span<const std::int32_t>(storedShock.counts);
    // The stored buffer is cut to the length read, since the unused rest would otherwise count as
    // list entries. The copied list is taken whole, and its size is what the last walker test
    // expects.
    const std::span<const std::int32_t> useList =
        copied ? t.shList : std::span<const std::int32_t>(storedShock.list).first(static_cast<std::size_t>(storedShock.length));
    std::int64_t useTotal = 0;
    for (std::int32_t c = 1; c <= t.condensed; ++c) useTotal += useCounts[at(c)];
    // 4. The shock values expected.
    std::int32_t values = 0;
    if (full || copied) {
        readShockValues(rq.swkUnit, full ? kTotalShocksHeader : kCopiedShocksHeader, expected,
                        static_cast<std::int32_t>(useTotal), kTrace, err);
        if (err.isError()) return;
        values = static_cast<std::int32_t>(useTotal);
    } else {
        // At the end of a multi-step solution the pair is the part done and the step length; at
        // "endint" it is 0 and their sum. With 0.5 done and a step of 0.25 the pairs are (0.5,
        // 0.25) and (0, 0.75).
        const double scaleA = endmstsl ? rq.done : 0.0;
        const double scaleB = endmstsl ? rq.length : rq.done + rq.length;
        shockServices().pqcpsi(rq.swkUnit, t.condensed, storedShock.counts, t.kinds, expected, values, scaleA, scaleB,
                               err);
        if (kTrace.failed(err)) return;
    }
    // 5. The maps of the stored lists.
    const std::span<const std::int32_t> exoList =
        std::span<const std::int32_t>(storedExo.list).first(static_cast<std::size_t>(storedExo.length));
    const std::span<const std::int32_t> shockList =
        std::span<const std::int32_t>(storedShock.list).first(static_cast<std::size_t>(storedShock.length));
    // Each map marks a column "y" when its component is on the list and "n" otherwise, so the main
    // loop can test membership by column without searching.
    ssltc('y', 'n', storedExo.counts, exoList, t.cvcncp, t.columns, t.condensed, exoMap, 1, err);
    if (!err.isError()) ssltc('y', 'n', storedShock.counts, shockList, t.cvcncp, t.columns, t.condensed, shockMap, 1, err);
    if (!err.isError()) ssltc('y', 'n', useCounts, useList, t.cvcncp, t.columns, t.condensed, inUseMap, 1, err);
    if (kTrace.failed(err)) return;
    // 6. MSTSOL back in memory at the end of a calculation.
    const bool storeReport = services::pqdebg()(kDebugSolutionStoreReport) != 0;
    // The matching step near the end writes mstsol out again under the same condition; the two
    // belong together.
    if (endmstsl && rq.mstsolOnFile) {
        std::int32_t count = t.resultColumns;
        sets::pqarmstsol(true, count, storeReport, err);
        if (kTrace.failed(err)) return;
    }
    // 7. Each shocked component's solution against its shock.
    const bool traceCheck = services::pqdebg()(kDebugShockCheckTrace) != 0;
    const bool showValues = services::pqdebg()(kDebugShockCheckShow) != 0;
    // Three positions run side by side. solutionOffset counts components of variables with status
    // c or b, columnOffset those with status c only, and u the shocks in use. After a b variable
    // of 3 components, the first component of the next c variable is column 1 but solution
    // position 4.
    std::int64_t solutionOffset = 0, columnOffset = 0, u = 0;
    // The walkers move on once for each condensed variable, including those not compared. Their
    // results are not used; only where they stop matters, for the agreement tests after the loop.
    ListWalker exoWalker(exoList), useWalker(useList), shockWalker(shockList);
    float largest = 0.0f;
    std::int32_t c = 0;
    for (std::int32_t v = 1; v <= t.modelVariables; ++v) {
        const char status = t.status[at(v)];
        if (status == 'c') {
            ++c;
            // This bound protects the arrays indexed by c, whose length is the number of condensed
            // variables.
            if (c > t.condensed) return kTrace.internal("E-Condensed variables beyond NUMCVC", err);
            const std::int32_t n = t.cvcncp[at(c)];
            const bool newton = services::equalTrimmedNoCase(t.names[at(c)], kNewtonVariable);
            // A variable is checked only if it has exogenous components both in the stored closure
            // and in the present one.
            const bool compared = storedExo.counts[at(c)] > 0 && t.exo[at(c)] > 0;
            for (std::int32_t j = 1; j <= n; ++j) {
                const std::int64_t column = columnOffset + j;
                if (column > t.columns) return kTrace.internal("E-Column beyond TOTCOL", err);
                // a.
                if (inUseMap[at(column)] == 'y') ++u;
                // The skip must come after u has moved, because a variable that is not compared
                // still has its values in the expected list. Skipping earlier would match later
                // components with the wrong shocks.
                if (!compared) continue;
                const std::int64_t position = solutionOffset + j;
                if (position > t.resultColumns) return kTrace.internal("E-SOLSKIP/TBCOL problem", err);
                // A reference, so the overwriting further down changes the solution itself, while
                // solval keeps the computed value for the test and the report.
                float& result = endmstsl ? (*res.mstsol)(position, 1, rq.calculation) : (*res.endsol)(position);
                const float solval = result;
                // b.
                Failure f;
                bool failed = false;
                if (shockMap[at(column)] == 'y') {
                    // The expected value of this component is the u-th: a list
                    // and values that disagree must not read past them.
                    if (u < 1 || u > values) return kTrace.internal("E-SHKPOS/UseTShock problem", err);
                    const float shval = expected[at(u)];
                    if (traceCheck) {
                        services::zvtog("t", 0, "%t. %t, component %i. SHVAL=%r, SOLVAL=%r", R"(\x)", R"(\x)",
                                        "PQCSHS", t.names[at(c)], " ", j, 0, shval, solval, err);
                        if (kTrace.failed(err)) return;
                    }
                    // The Newton variable is left out of the comparison, but its place in the
                    // expected values is still used and its result is still overwritten at the
                    // end.
                    if (!newton) {
                        f.shocked = true;
                        f.shval = shval;
                        f.solval = solval;
                        // Close to zero a ratio would be huge or a division by zero, so such
                        // shocks are judged by their difference.
                        if (std::fabs(shval) < 0.0002f) {
                            f.error = std::fabs(solval - shval);
                            failed = f.error > a;
                            if (failed) largest = std::max(largest, f.error);
                        } else {
                            f.ratio = true;
                            f.error = std::fabs(1.0f - solval / shval);
                            // Ratios enter the maximum whether or not they fail, while differences
                            // enter it only on failure.
                            largest = std::max(largest, f.error);
                            // For a negative shock the factors change places to keep lo below hi:
                            // -5 with r = 0.01 gives about -5.05 to -4.95.
                            const float lo = shval > 0.0f ? (1.0f - r) * shval : (1.0f + r) * shval;
                            const float hi = shval > 0.0f ? (1.0f + r) * shval : (1.0f - r) * shval;
                            // Written as the negation of being inside the range, so a result that
                            // is not a number counts as a failure.
                            failed = !(solval >= lo && solval <= hi);
                        }
                    }
                    // d.
                    if (end) {
                        if (showValues) {
                            std::string text(128, ' ');
                            std::int32_t length = 0;
                            const std::array<std::int32_t, 7> positions{};
                            tables::pqcvac("va", v, true, j, positions, ",", false, text, length, err);
                            if (!err.isError())
                                services::zvtog("t", 0, R"( [%t. Overwriting ENDSOL value=%r)",
                                                R"(\n            with Shock value=%r.])", R"(\x)", text, " ", " ", 0, 0,
                                                solval, shval, err);
                            if (kTrace.failed(err)) return;
                        }
                        // This happens even when the comparison failed; the failure record already
                        // holds the computed value.
                        result = shval;
                    }
                } else if (exoMap[at(column)] == 'y') {
                    // An exogenous component without a shock must be exactly zero; no tolerance
                    // applies here.
                    f.solval = solval;
                    f.error = std::fabs(solval);
                    failed = solval != 0.0f;
                    if (failed) largest = std::max(largest, f.error);
                }
                // c.
                if (failed) {
                    record(rq, v, j, f, err);
                    if (err.isError()) return;
                }
            }
            // e.
            (void)exoWalker.next(storedExo.counts[at(c)], n);
            (void)useWalker.next(useCounts[at(c)], n);
            (void)shockWalker.next(storedShock.counts[at(c)], n);
            columnOffset += n;
        }
        // Variables with status b have results but no condensed column, so they move only this
        // offset.
        if (status == 'c' || status == 'b') solutionOffset += t.ncp[at(v)];
    }
    // 8. The walks ended where the lists end.
    if (u != values) return kTrace.internal("E-SHKPOS/UseTShock problem", err);
    // A difference here means the positions used in the loop did not line up with the result
    // columns, so the comparisons cannot be relied on and an internal error is returned.
    if (solutionOffset != t.resultColumns) return kTrace.internal("E-SOLSKIP/TBCOL problem", err);
    if (exoWalker.pointer() != storedExo.length) return kTrace.internal("E-OrigExLstSkip/TOrigExLst problem", err);
    if (useWalker.pointer() != static_cast<std::int64_t>(useList.size()))
        return kTrace.internal("E-UseShLstSkip/UseTShLst problem", err);
    if (shockWalker.pointer() != storedShock.length)
        return kTrace.internal("E-OrigShLstSkip/TOrigShLst problem", err);
    // 9. The largest error, when asked for.
    if (services::pqdebg()(kDebugRedoPartExtra) != 0) {
        services::zvtog("t", 0, "[%t. Maximum error SOLVAL/SHVAL from 1 is %r.]", R"(\x)", R"(\x)", "PQCSHS", " ", " ",
                        0, 0, largest, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    // 10. MSTSOL out of memory again.
    if (endmstsl && rq.mstsolOnFile) {
        sets::pqwdmstsol(t.resultColumns, storeReport, err);
        if (kTrace.failed(err)) return;
    }
    // 11. The new failures of this call, for information.
    const std::int32_t found = blocks::shsolcheck1().failures - failuresBefore;
    // The mismatches themselves are not turned into an error here; they remain in the shared
    // block's count and text.
    if (found > 0) {
        services::zvtog("t", 0, " [Information only. Found %i new fatal errors in routine %t.",
                        "   On this call, WhenCalled=%t, KMSTSL=%i.]", R"(\x)", "PQCSHS", moment, " ", found,
                        rq.calculation, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace closure
