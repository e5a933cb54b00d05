/*
 * Collects the definitions of subtotals and writes them, numbered in sequence, to a new subtotal
 * file. xquist first settles whether there is anything to write, and opens the file only then.
 * Each definition comes from the terminal or from a "subtotal" statement of the Command file, and
 * is stored as component counts and a list over the condensed variables. For the caller "pq" the
 * named components are cut down to the shocked ones, and a subtotal for the approximate run can be
 * added before or after the others.
 */
#include "results/subtotaldefinitions.hpp"

#include <string>
#include <vector>

#include "closure/choiceloop.hpp"
#include "closure/componentlist.hpp"
#include "closure/shockfile.hpp"
#include "closure/subtotals.hpp"
#include "command/cmfstore.hpp"
#include "command/prompts.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace results {

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"XQUIST"};
constexpr std::string_view kApproximate = "Cumulative solution from approximate run";

// Whether an unread "subtotal" statement is left; it stays unread.
[[nodiscard]] bool anotherStatement()
{
    // Looking for a statement also takes it, so it is given back at once; cmchss must still find
    // it unread when it reads the definition.
    command::Zvcm& store = command::zvcm();
    const std::int32_t i = store.takeNext({"subtotal"});
    if (i == 0) return false;
    store.giveBack(i);
    return true;
}

void approximateSubtotal(const SubtotalDefinitions& d, std::int32_t& count, ErrMsg& err)
{
    // The number is raised before writing, so it is the next free one wherever this is called. The
    // subtotal sums over the complete shocked list, and the file must already be open.
    ++count;
    closure::writeSubtotal(*d.sbtUnit, count, kApproximate, d.system->count,
                           {d.shocked.counts, d.shocked.length, d.shocked.list}, err);
    if (kTrace.failed(err)) return;
    zvto2(R"(\n SUBTOTAL NUMBER %i will be the cumulative\n%t.\n)", R"(\x)", "    solution from the approximate run", " ",
          count, 0, err);
    if (kTrace.failed(err)) return;
}

// The terminal's answer to a question of more subtotals: true for "y"
// (a blank answer is "n").
[[nodiscard]] bool askForSubtotals(std::string_view question, ErrMsg& err)
{
    // False is returned for an error as well as for "n", so callers must test err before they act
    // on the answer.
    zvto(question, err);
    if (kTrace.failed(err)) return false;
    std::string answer = blanks(1);
    command::ansck(answer, " yn", err);
    if (kTrace.failed(err)) return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// One subtotal chosen at the terminal among the shocked exogenous
// components, with its description; false (nothing to write) when the
// chooser was quit or chose nothing.
[[nodiscard]] bool chooseAtTerminal(const closure::ChoiceModel& model, const SubtotalDefinitions& d,
                                    std::int32_t number, std::span<char> candidateMap, std::span<char> chosenMap,
                                    closure::ListOut& result, std::string& description, ErrMsg& err)
{
    zvto1(R"(  Enter lists of variables, all or some of whose shocked components\n%s)",
          "   are to be summed over to make this subtotal.", 0, err);
    if (kTrace.failed(err)) return false;
    std::int32_t chosen = 0;
    bool quit = false;
    // Candidates are limited to the shocked components, so what is chosen here needs no later
    // filtering. The choice goes into the buffers behind result, which the caller then writes.
    closure::chssl(model, "shocked exogenous", "subtotal variable", d.shocked, candidateMap, chosenMap, result, chosen,
                   quit, 80, nullptr, err);
    if (kTrace.failed(err)) return false;
    // Quitting and choosing nothing both return false with err clear, which the caller takes as
    // "skip this attempt". The description is asked for only once there is something to describe.
    if (quit) return false;
    if (chosen == 0) {
        zvto("No components chosen to be summed over.", err);
        if (kTrace.failed(err)) return false;
        return false;
    }
    zvto(R"(\n> Enter description for this subtotal)", err);
    if (kTrace.failed(err)) return false;
    description = blanks(closure::kSubtotalDescriptionLength);
    command::zvincs(description, err);
    if (kTrace.failed(err)) return false;
    zvto1(R"(  Description for subtotal number %i is\n   '%t')", trimmedView(description), number, err);
    return !kTrace.failed(err);
}

}  // namespace

void xquist(const SubtotalDefinitions& d, std::int32_t& count, ErrMsg& err)
{
    err.clear();
    // The caller's name decides three things below: whether the terminal may be used, whether an
    // approximate-run subtotal is possible, and which components a statement may name.
    const bool generated = trimmedView(d.caller) == "pq";
    if (!generated && trimmedView(d.caller) != "xq") return kTrace.unexpected("CALLER", "", err);
    int cmf = 0;
    zvcmdf(cmf, err);
    if (kTrace.failed(err)) return;
    // Without a Command file only the interpreter asks at the terminal; a
    // model program then has no subtotals of its own.
    const bool atTerminal = cmf == 0 && !generated;
    if (d.system == nullptr || d.sbtUnit == nullptr || d.sbtOpen == nullptr)
        return kTrace.internal("E-Subtotal tables not given", err);
    const closure::CondensedSystem& sys = *d.system;
    // The letter maps have one character for each component of each condensed variable, and this
    // sum is their length.
    std::int64_t ntot = 0;
    for (std::int32_t v = 0; v < sys.count; ++v) ntot += sys.components[static_cast<std::size_t>(v)];
    // Statements taken in an earlier pass are released, so that the search below finds them again.
    if (d.reread) {
        command::Zvcm& store = command::zvcm();
        for (std::int32_t i = 1; i <= store.ncm; ++i) {
            if (!store.taken(i)) continue;
            const std::string_view text = store.statement(i);
            // The word must end after its eight letters: "subtotal x" and "SUBTOTAL;" match, while
            // "subtotals" does not.
            if (text.size() >= 8 && equalTrimmedNoCase(text.substr(0, 8), "subtotal") &&
                (text.size() == 8 || text[8] == ' ' || text[8] == ';'))
                store.giveBack(i);
        }
    }
    bool answer = false;
    if (atTerminal) answer = askForSubtotals("Any subtotals?  [y/N]", err);
    else if (cmf != 0) answer = anotherStatement();
    if (err.isError()) return;
    // Leaves before any unit is taken, so without subtotals no file is created and the caller's
    // open flag is not touched.
    if (!answer && !(generated && d.approximate != ' ')) return;

    // A reference to the caller's own variable, so the unit number obtained here is what the
    // caller goes on to use.
    int& unit = *d.sbtUnit;
    zvunit("new", unit, err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, d.sbtName, "new", "unformatted", opened, err);
    if (err.isError() || opened == 0) {
        // The unit is given up with a separate message object, which keeps the outcome of that
        // call out of err. Zeroing the unit stops the caller from using a number that is no longer
        // held.
        ErrMsg ignored;
        zvunit("end", unit, ignored);
        unit = 0;
        return kTrace.fail("E--could not open .sbt file.", err);
    }
    *d.sbtOpen = 1;
    // Order decides the numbers. Starting from 0 with two statements, 'f' makes the approximate
    // run subtotal 1 and the statements 2 and 3; 'l' makes the statements 1 and 2 and the
    // approximate run 3.
    if (generated && d.approximate == 'f') {
        approximateSubtotal(d, count, err);
        if (err.isError()) return;
    }

    const closure::ChoiceModel model = closure::condensedChoice(sys);
    std::vector<std::int32_t> counts, list, work;
    std::vector<char> chosenMap, candidateMap, shockedMap;
    if (!tryAllocate(counts, std::max(1, sys.count), 0) || !tryAllocate(list, std::max(1, d.mmlist), 0) ||
        !tryAllocate(work, std::max(1, d.mmcomp), 0) || !tryAllocate(chosenMap, std::max<std::int64_t>(1, ntot), 'n') ||
        !tryAllocate(candidateMap, std::max<std::int64_t>(1, ntot), 'n') ||
        !tryAllocate(shockedMap, std::max<std::int64_t>(1, ntot), 'n'))
        return kTrace.noMemory(err);
    // The shocked components among all.
    if (ntot > 0) {
        // Built once and not changed afterwards: 'y' at each shocked component and 'n' elsewhere,
        // in variable order. The filter in the loop compares every statement with it.
        closure::ssltc('y', 'n', d.shocked.counts, d.shocked.list, sys.components, ntot, sys.count, shockedMap, 1, err);
        if (kTrace.failed(err)) return;
    }
    const closure::ListView none{};
    while (answer) {
        // Raised before the choice is made, because the messages already show the number.
        ++count;
        zvto1(R"(\n SHOCKED VARIABLES DEFINING SUBTOTAL NUMBER %i \n)", " ", count, err);
        if (kTrace.failed(err)) return;
        closure::ListOut result{counts, 0, list, "MMLIST"};
        std::int32_t chosen = 0;
        std::string description = blanks(closure::kSubtotalDescriptionLength);
        // The terminal branch writes its own subtotal and asks its own question, then goes round
        // again; the code after it serves Command file statements.
        if (atTerminal) {
            const bool chose = chooseAtTerminal(model, d, count, candidateMap, chosenMap, result, description, err);
            if (err.isError()) return;
            if (!chose) {
                --count;   // nothing is written for this attempt
            } else {
                closure::writeSubtotal(unit, count, description, sys.count, {counts, result.length, list}, err);
                if (kTrace.failed(err)) return;
            }
            answer = askForSubtotals(R"(\nAny more subtotals?  [y/N])", err);
            if (err.isError()) return;
            continue;
        }
        // For "pq" the choice runs over all exogenous components, so a statement may name some
        // that are not shocked; these are taken out below. Otherwise the shocked list itself is
        // the choice.
        closure::cmchss({generated ? "exogenous" : "shocked exogenous", "subtotal", '?', 80}, model,
                        generated ? d.exogenous : d.shocked, none, result, chosen, candidateMap, chosenMap, work,
                        "MMCOMP", description, err);
        if (kTrace.failed(err)) return;
        // An empty choice ends the run here, whereas at the terminal it merely drops the attempt.
        if (chosen == 0) {
            zvto(generated ? " No exogenous components chosen to be summed over."
                           : " No shocked exogenous components chosen to be summed over.",
                 err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Nothing summed over", err);
        }
        std::int32_t length = result.length;
        if (generated) {
            // Only the shocked components of those named are summed over.
            std::vector<char>& chosenLetters = candidateMap;
            // The map that cmchss used for its candidates is reused, so it has to be cleared to
            // 'n' before the chosen components are marked in it.
            std::fill(chosenLetters.begin(), chosenLetters.end(), 'n');
            closure::ssltc('y', 'n', counts, list, sys.components, ntot, sys.count, chosenLetters, 1, err);
            if (kTrace.failed(err)) return;
            std::int64_t walked = 0;
            // walked is the position in the letter maps, counted across variables. If a variable
            // has components 1 to 3 chosen and 2 to 4 shocked, component 1 turns to 'n', its count
            // falls from 3 to 2, and 2 and 3 remain.
            for (std::int32_t v = 0; v < sys.count; ++v) {
                for (std::int32_t k = 0; k < sys.components[static_cast<std::size_t>(v)]; ++k, ++walked) {
                    const auto p = static_cast<std::size_t>(walked);
                    if (chosenLetters[p] == 'y' && shockedMap[p] == 'n') {
                        chosenLetters[p] = 'n';
                        --counts[static_cast<std::size_t>(v)];
                    }
                }
            }
            if (walked != ntot) return kTrace.internal("E-KPOS,NCOL problem", err);
            // Until this call list and length still describe the components as named. They are
            // rebuilt from the reduced letters so that they agree with the lowered counts.
            closure::ssctl('y', 1, chosenLetters, sys.count, sys.components, 0, counts, "MMLIST", 0, list, length, err);
            if (kTrace.failed(err)) return;
        }
        closure::writeSubtotal(unit, count, description, sys.count, {counts, length, list}, err);
        if (kTrace.failed(err)) return;
        answer = anotherStatement();
    }
    // Comes after the loop so that its number follows those of all the statements.
    if (generated && d.approximate == 'l') approximateSubtotal(d, count, err);
}

}  // namespace results
