/*
 * Gives the components of one variable a new state letter in the caller's map, in stages: the
 * variable is looked up, the choice is checked in full, the components are marked, and the marks
 * are reported and turned into final letters. No letter changes before the checks of name, subset
 * and component numbers have passed, so a refusal leaves map and counts as they were. Marking uses
 * a temporary letter so that the reporting pass can tell this call's components from those that
 * already had the final letter. The caller's subset map limits the choice when useSubset is set,
 * and chosenCounts is kept in step with the map.
 */
#include "closure/choose.hpp"

#include <string>

#include "blocks/sh0x.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "harray/arraytext.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"CAI1V2"};

// Turns a 1-based position into an index: position 1 gives 0. Position 0 would wrap to a huge
// unsigned value, so component numbers must be range-checked before they get here.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// A message in two format parts with two texts and two integers; the third format, the third text
// and the two reals are only fillers.
void print2(std::string_view fmt1, std::string_view fmt2, std::string_view t1, std::string_view t2, std::int32_t i1,
            std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, fmt1, fmt2, R"(\x)", t1, t2, " ", i1, i2, 0.0f, 0.0f, err);
}

}  // namespace

void cai1v2(const ChoiceVariables& variables, const ChoiceRequest& rq, ChoiceResult& result, ErrMsg& err)
{
    // Settings that break the caller's contract are internal errors, not refusals, so recovery
    // mode does not let the user try again.
    if (rq.which != 'a' && rq.which != 's') return kTrace.internal("E-Unexpected WHICH", err);
    result.done = false;
    result.fresh = 0;
    result.notNew = 0;
    int commandFile = 0;
    services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    if (rq.width > 80) return kTrace.internal("E-LINE not long enough", err);
    if (services::sigLen(rq.description) > 80) return kTrace.internal("E-SSDSC2 not long enough", err);

    const std::string_view description = services::trimmedView(rq.description);
    // Add mode is recognised by this exact combination: description "shocked", temporary letter
    // '?' and final letter 'a' or 't'. The map then already tells several kinds of shock apart, so
    // existing letters must be examined and not simply overwritten.
    const bool addMode = description == "shocked" && rq.tempLetter == '?' &&
                         (rq.finalLetter == 'a' || rq.finalLetter == 't');
    const char upper = rq.finalLetter == 'a' ? 'A' : 'T';
    const std::string desc = addMode ? (rq.finalLetter == 'a' ? "\"ashocked\"" : "\"tshocked\"") : std::string(description);
    const std::string_view typed = services::trimmedView(rq.name);

    // The statement window before a refusal of the choice itself.
    const auto markStatement = [&]() {
        // Nothing is shown at the terminal. Otherwise the offset, counted from 0, is added to the
        // column where the statement starts, so offset 0 marks its first character.
        if (!rq.markStatement || commandFile == 0) return;
        command::cmsep("sm", rq.statement, command::zvcm().start(rq.statement) + rq.statementOffset, err);
    };
    // Refusal: nothing has been changed.  In recovery mode the caller asks
    // again.
    const auto refuse = [&](std::string_view vname, bool noChangeLine) {
        // The line is left out for an unknown name, since there is no variable whose components
        // could have stayed unchanged.
        if (noChangeLine) {
            services::zvto1(" (No change made to components of '%t'.)", vname, 0, err);
            if (kTrace.failed(err)) return;
        }
        // In recovery mode this returns without an error and result.done is still false, which is
        // the caller's sign to ask again. Otherwise the refusal becomes an error.
        int recovery = 0;
        services::zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) kTrace.fail("E-Unexpected input in non-recovery mode", err);
    };

    std::int32_t found = 0, v = 0;
    services::gicfd(typed, variables.count, variables.names, 1, variables.count, found, v, err);
    if (kTrace.failed(err)) return;
    // The second names are tried only when the first search finds nothing, so a name present in
    // both tables means the variable found in the first.
    if (found == 0 && variables.secondNames) {
        services::gicfd(typed, variables.count, variables.second, 1, variables.count, found, v, err);
        if (kTrace.failed(err)) return;
    }
    if (found == 0) {
        services::zvto1(" '%t' is not one of the variables.", typed, 0, err);
        if (kTrace.failed(err)) return;
        return refuse(typed, false);
    }
    result.variable = v;
    const std::int32_t ncp = variables.components[at(v)];
    const std::int64_t off = variables.offsets[at(v)];
    const std::string_view vname = services::trimmedView(std::string_view(variables.names[at(v)]).substr(0, 15));
    // Component k sits at shift + off + k, counted from 1. With shift 0 and 4 components in
    // earlier variables, component 2 is at position 6, which is index 5.
    const auto subsetHas = [&](std::int32_t k) { return rq.subsetMap[at(rq.subsetShift + off + k)] == rq.subsetLetter; };

    // No component qualifies. An empty list is still accepted, and so is "all" for a variable
    // without components, for "summed over", and for "shocked" when noneExogenousOk is set; these
    // go on and mark nothing.
    if (rq.useSubset && rq.subsetCounts[at(v)] == 0) {
        const bool refused =
            (rq.which == 's' && rq.listCount > 0) ||
            (rq.which == 'a' && ncp > 0 && description != "summed over" &&
             !(description == "shocked" && blocks::sh0x().noneExogenousOk != 0));
        if (refused) {
            markStatement();
            if (kTrace.failed(err)) return;
            print2(R"(\n No components of '%t' are %t.)", R"(\x)", vname, services::trimmedView(rq.subsetState), 0, 0,
                   err);
            if (kTrace.failed(err)) return;
            services::zvto1(" Hence none can be chosen to be %t.", desc, 0, err);
            if (kTrace.failed(err)) return;
            return refuse(vname, true);
        }
    }

    const auto nominated = [&](std::int32_t j) { return rq.list[at(rq.listOffset + j)]; };
    if (rq.which == 's') {
        const auto onlyHas = [&]() {
            print2(" Variable '%t' only has %i components. ", R"(\x)", vname, " ", ncp, 0, err);
        };
        // A list longer than the variable is refused before its numbers are looked at: 6 numbers
        // for a variable of 5 components stop here.
        if (rq.listCount > ncp) {
            markStatement();
            if (kTrace.failed(err)) return;
            services::zvtog("t", 0, R"(\n The number of components nominated (%i) %s)", R"(\x)", R"(\x)",
                            "is out of range.", " ", " ", rq.listCount, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            onlyHas();
            if (kTrace.failed(err)) return;
            return refuse(vname, true);
        }
        // Every number is checked before any is marked.
        for (std::int32_t j = 1; j <= rq.listCount; ++j) {
            // The range test has to come before the subset test, because subsetHas uses k to index
            // the map.
            const std::int32_t k = nominated(j);
            if (k < 1 || k > ncp) {
                markStatement();
                if (kTrace.failed(err)) return;
                services::zvto1(R"(\n Component number %i chosen is out of range.)", " ", k, err);
                if (kTrace.failed(err)) return;
                onlyHas();
                if (kTrace.failed(err)) return;
                return refuse(vname, true);
            }
            // One number outside the subset refuses the whole list. With "all", by contrast, such
            // components are passed over silently in the marking loop.
            if (rq.useSubset && !subsetHas(k)) {
                markStatement();
                if (kTrace.failed(err)) return;
                // With labels the component is named by its elements and its number is added;
                // without them the number and the variable's name must do.
                if (variables.labels) {
                    std::string text(128, ' ');
                    std::int32_t length = 0;
                    zvcta2(v, k, variables.objects, variables.sets, ",", true, text, length, err);
                    if (kTrace.failed(err)) return;
                    print2(R"(\n %t [this is component number %i] is not\b %t)", R"(\x)",
                           std::string_view(text).substr(0, static_cast<std::size_t>(length)),
                           services::trimmedView(rq.subsetState), k, 0, err);
                } else {
                    services::zvtog("t", 0, R"(\n Component number %i of variable '%t')", R"( is not\b %t)", R"(\x)",
                                    vname, services::trimmedView(rq.subsetState), " ", k, 0, 0.0f, 0.0f, err);
                }
                if (kTrace.failed(err)) return;
                services::zvto1("  and so it cannot be chosen to be %t.", desc, 0, err);
                if (kTrace.failed(err)) return;
                return refuse(vname, true);
            }
        }
    }

    // Marking.
    std::int32_t marked = 0;
    // Counted apart from `marked`, because in add mode a component that already has a shock is
    // marked again but must not raise the variable's count a second time.
    std::int32_t newlyShocked = 0;
    const std::int32_t candidates = rq.which == 'a' ? ncp : rq.listCount;
    for (std::int32_t j = 1; j <= candidates; ++j) {
        const std::int32_t k = rq.which == 'a' ? j : nominated(j);
        if (rq.useSubset && !subsetHas(k)) continue;
        char& c = rq.resultMap[at(rq.resultShift + off + k)];
        // This must look at the old letter before it is overwritten below; afterwards the
        // component could no longer be seen to have had the state already.
        if (c == rq.finalLetter) ++result.notNew;
        if (!addMode) {
            c = rq.tempLetter;
        } else {
            // Add mode: 'n' becomes the temporary letter and counts as newly shocked, while 'y',
            // 'a' and 't' become '+', shocked before. When the final letter is 't', an existing
            // 'a' counts as not new as well.
            if (rq.finalLetter == 't' && c == 'a') ++result.notNew;
            if (c == 'n') {
                c = rq.tempLetter;
                ++newlyShocked;
            } else if (c == 'y' || c == 'a' || c == 't') {
                c = '+';
            } else {
                return kTrace.internal("E-Unexpected SUBSET case 0", err);
            }
        }
        ++marked;
    }
    // Outside add mode, marking 5 components of which 2 already had the final letter adds 3. In
    // add mode only those that were 'n' are added.
    rq.chosenCounts[at(v)] += addMode ? newlyShocked : marked - result.notNew;
    // For "all", the components found in the subset map must be as many as the caller's count
    // says; a difference means map and counts have come apart.
    if (rq.which == 'a' && rq.useSubset && marked != rq.subsetCounts[at(v)])
        return kTrace.internal("E-BGCOMP,BIGSET,BIGVAL problem", err);

    // Reporting, and the final letters.
    const auto finish = [&](char& c) -> bool {
        // Add mode ends in capitals: 'N' for a component shocked for the first time, 'A' or 'T'
        // for one that had a shock before. The capitals stay in the map when the routine returns.
        if (!addMode) {
            c = rq.finalLetter;
        } else if (c == rq.tempLetter) {
            c = 'N';
        } else if (c == '+') {
            c = upper;
        } else {
            kTrace.internal("E-Unexpected SUBSET case 1", err);
            return false;
        }
        return true;
    };
    // This also holds for a variable with no components, where 0 equals 0, so the "All components"
    // line is shown and not the "Zero components" one.
    if (marked == ncp) {
        print2(R"( (All components of '%t' chosen to be\b %t.))", R"(\x)", vname, desc, 0, 0, err);
        if (kTrace.failed(err)) return;
        for (std::int32_t k = 1; k <= ncp; ++k)
            if (!finish(rq.resultMap[at(rq.resultShift + off + k)])) return;
    } else {
        harray::NumberListState list;
        std::int32_t counted = 0;
        for (std::int32_t k = 1; k <= ncp; ++k) {
            char& c = rq.resultMap[at(rq.resultShift + off + k)];
            // Picks out what this call marked. A component outside the choice that already has the
            // final letter is not listed, which is what the temporary letter is for.
            if (c != rq.tempLetter && !(addMode && c == '+')) continue;
            ++counted;
            // The heading waits for the first component found, so that a choice of nothing gets
            // the "Zero components" line alone.
            if (counted == 1) {
                print2(" (The following components of '%t'", R"( have been chosen to be\b %t :)", vname, desc, 0, 0,
                       err);
                if (kTrace.failed(err)) return;
            }
            harray::zvlstc(0, rq.width, 1, k, list, err);
            if (kTrace.failed(err)) return;
            if (!finish(c)) return;
        }
        // Both passes must agree. Outside add mode, a list 2, 2 for a variable of five components
        // gives marked 2 but counted 1.
        services::tsteqi(counted, marked, "E 1 320", err);
        if (kTrace.checkFailed(err)) return;
        if (marked > 0) {
            harray::zvlstc(0, rq.width, 0, 0, list, err);
            if (kTrace.failed(err)) return;
        } else {
            print2(" (Zero components of '%t'", R"( have been chosen to be\b %t.))", vname, desc, 0, 0, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (result.notNew > 0) {
        services::zvto1(R"(\n (%i of these components were already %t.))", desc, result.notNew, err);
        if (kTrace.failed(err)) return;
    }
    // In add mode this can exceed what was added to chosenCounts: a component going from 't' to
    // 'a' is fresh here, yet was already counted as shocked.
    result.fresh = marked - result.notNew;
    // Set only at the very end, so that every earlier return, refusal or error, leaves it false.
    result.done = true;
}

}  // namespace closure
