/*
 * Runs the terminal dialog that picks components out of a candidate list. chss drives it: it
 * offers a menu of letters, reads one, and either fills the result straight from the candidates
 * (a, m, n) or hands over to a dialog (1, f, s, L). The dialogs mark choices in a character map
 * with one place per component of every variable, while result.list temporarily holds the offset
 * of each variable in that map. After chfew and chsome the marks are gathered into an ordinary
 * component list again, which overwrites the offsets. Failures travel in err and end the routine,
 * whereas a refused answer comes back as ok false or is asked again, provided recovery is on.
 */
#include "closure/choicemenu.hpp"

#include <algorithm>
#include <string>

#include "closure/choiceloop.hpp"
#include "closure/componentlist.hpp"
#include "command/prompts.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

// Turns a variable number, which starts at 1, into an array index. The argument must be at least
// 1: 0 would give -1 and wrap to a huge size_t.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Gives the name as messages show it: at most 15 characters, the same width as the buffer chfew
// reads a name into.
std::string_view nameOf(const ChoiceModel& model, std::int32_t v)
{
    return trimmedView(std::string_view(model.names[at(v)]).substr(0, 15));
}

// Writes one message whose format is f1 continued by f2. The %t fields take t1 then t2 and the %i
// fields i1 then i2, counted across both parts. With "Just %i of the %i components of variable
// '%t' are" as f1, the numbers are i1 and i2, the name is t1, and the %t in f2 takes t2. Callers
// pass \x as f2 when f1 is the whole message.
void say(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2, std::int32_t i1,
         std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, R"(\x)", t1, t2, " ", i1, i2, 0.0f, 0.0f, err);
}

// Changes only the letters A to Z; a digit, blank or other character comes back as it is.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One choice in both its forms: f1 and f2 make the entry of the full menu and go to say, while
// brief is the word joined into the one-line menu.
struct MenuLine {
    char letter;
    const char* f1;
    const char* f2;
    const char* brief;
};

// The menu's lines; %t takes S1 then S2 (or the fixed text of "L").
constexpr MenuLine kMenu[] = {
    {'L', "  L     LISTS of %s", R"(\n         components are to be %t.)", "L(ists - the default)"},
    {'a', R"(  a     ALL components of ALL\b )", R"(%t \n         variables to be %t.)", "A(ll)"},
    {'m', "  m     All %t MACRO", R"(\n           variables to be %t.)", "M(acros)"},
    {'n', "  n     NO %t", R"(\n           variables to be %t.)", "N(one)"},
    {'1', R"(  1     All components of ONE\b )", R"(%t \n         variable to be %t.)", "1(one)"},
    {'f', R"(  f     All components of a FEW\b )", R"(%t \n         variables to be %t.)", "F(ew)"},
    {'s', R"(  s     SOME components of SOME\b )", R"(%t \n         variables to be %t.)", "S(ome)"},
    {'w', "  w     WHICH are the %t variables.", R"(\x)", "W(hich)"},
};

// An unknown letter falls back to the first entry, 'L'. chss refuses letters outside the table
// before it looks any up, so a new choice needs both an entry here and a place in that test.
const MenuLine& menuLine(char letter)
{
    for (const MenuLine& l : kMenu)
        if (l.letter == letter) return l;
    return kMenu[0];
}

}  // namespace

// Tells which components of variable v are candidates. position is where the entries of v begin in
// the candidate list; it matters only when some but not all components are candidates, since the
// list is not read otherwise.
void avlc(std::string_view s1, const ChoiceModel& m, std::int32_t v, const ListView& candidates, std::int32_t position,
          std::int32_t width, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"AVLC"};
    const std::int32_t count = candidates.counts[at(v)];
    const std::int32_t ncp = m.components[at(v)];
    // The count must lie between 0 and the number of components, because the equality below is
    // what marks a variable as wholly available. The second test is skipped after an error so that
    // the first error is the one reported.
    services::tstlei(0, count, "E 1 110", err);
    if (!err.isError()) services::tstlei(count, ncp, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    services::zvto(" ", err);
    if (kTrace.failed(err)) return;
    if (count == ncp) {
        const std::string_view status = trimmedView(s1);
        if (status == " " || status == "original")
            say(" Variable '%t' has %i components.", R"(\x)", nameOf(m, v), " ", ncp, 0, err);
        else
            say(" All %i components of variable '%t' are", R"(\n     %t.)", nameOf(m, v), s1, ncp, 0, err);
        if (kTrace.failed(err)) return;
    } else {
        say(" Just %i of the %i components of variable '%t' are", R"(\n   %t. These are components numbered:)",
            nameOf(m, v), s1, count, ncp, err);
        if (kTrace.failed(err)) return;
        if (count > 0) {
            // A negative length would become a huge size_t in the cast, so it is raised to 0
            // first. With a count of 0 the heading stands alone and no numbers are listed.
            prcmp(0, candidates.list.first(static_cast<std::size_t>(std::max(0, candidates.length))), count, position,
                  width, err);
            if (kTrace.failed(err)) return;
        }
    }
    services::zvto(" ", err);
    if (kTrace.failed(err)) return;
}

// Chooses whole variables by name. howMany 1 asks for one name, 0 first asks how many, and a
// negative value is an internal error. ok becomes true only after the last name is accepted; one
// refused name ends the call, and the marks and order entries of earlier names stay until chss
// clears them for the next round.
void chfew(const ChoiceSpace& space, std::int32_t howMany, bool& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHFEW"};
    const ChoiceModel& m = *space.model;
    ok = false;
    if (space.order != nullptr) space.order->count = 0;
    if (howMany < 0) return kTrace.internal("E-Unexpected NUMCHO", err);
    std::int32_t k = howMany;
    if (k == 0) {
        // Sets the upper limit of the answer: candidate counts 3, 0, 2 allow 1 or 2. Since
        // repetitions are refused below, a larger number could never be satisfied. chss calls this
        // only when there is some candidate, so the range is not empty.
        std::int32_t withCandidates = 0;
        for (std::int32_t v = 1; v <= m.count; ++v)
            if (space.candidateCounts[at(v)] > 0) ++withCandidates;
        say(R"(\n  Type in the NUMBER of %t vector variables you)", R"(\n   wish to be %t.)", space.s1, space.s2, 0, 0,
            err);
        if (kTrace.failed(err)) return;
        command::zvbet(1, withCandidates, k, err);
        if (kTrace.failed(err)) return;
    }
    if (k > 1) {
        say(R"(\n  Type in the %i NAMES of the vectors you want)", R"(\n   to be %t    (one per line).)", space.s2, " ",
            k, 0, err);
        if (kTrace.failed(err)) return;
    }
    // Ends the call after a refused name. With recovery on, err stays clear and ok false, which
    // makes chss show the choice again; with recovery off the refusal becomes an error.
    const auto notOk = [&]() {
        int recovery = 0;
        services::zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) kTrace.fail("E - Error in non-recovery mode", err);
    };
    for (std::int32_t i = 1; i <= k; ++i) {
        // The test for k == 1 comes first, otherwise a single name would be asked for as the
        // first. For k = 3 the words are first, next, last.
        const char* which = k == 1 ? " " : i == 1 ? " first " : i == k ? " last " : " next ";
        say(" Enter the NAME of the%svector to be %t.", R"(\x)", which, space.s2, 0, 0, err);
        if (kTrace.failed(err)) return;
        std::string name(15, ' ');
        command::zvincs(name, err);
        if (kTrace.failed(err)) return;
        ChoiceResult result;
        // Command 'a' takes all that can be chosen of the named variable, so no typed numbers are
        // needed and the count is 0. The number of the variable found comes back in
        // result.variable.
        chai1v(space, name, 'a', 0, result, err);
        if (kTrace.failed(err)) return;
        if (!result.done) return notOk();
        const std::int32_t v = result.variable;
        // A name can be accepted by chai1v and still bring in no component; it must not use up one
        // of the k places.
        if (space.chosenCounts[at(v)] == 0) {
            say(R"(\n   No components of '%t' are %t.)", R"(\x)", nameOf(m, v), space.s2, 0, 0, err);
            if (kTrace.failed(err)) return;
            return notOk();
        }
        // chss starts with an empty map and each name takes a whole variable, so components that
        // are not new mean the same variable was named before. Refusing it keeps the k variables
        // distinct.
        if (result.notNew > 0) {
            say(R"(\n   This is a repetition since vector '%t' has\n)", "    already been chosen to be %t.", nameOf(m, v),
                space.s2, 0, 0, err);
            if (kTrace.failed(err)) return;
            return notOk();
        }
        // Done after both refusals, so the order list holds each accepted variable once, in the
        // sequence typed.
        if (space.order != nullptr) {
            appendOrder(*space.order, v, err);
            if (kTrace.failed(err)) return;
        }
    }
    ok = true;
}

// Asks about each variable that has candidates, in rising number. A refused answer repeats the
// question for that variable alone and keeps earlier choices, unlike chfew, which gives up the
// round. Hence ok is false on return only together with an error in err.
void chsome(const ChoiceSpace& space, const ListView& candidates, bool& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHSOME"};
    const ChoiceModel& m = *space.model;
    ok = false;
    int full = 0, recovery = 0;
    services::zvfprt(full, err);
    if (!err.isError()) services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    // 1. The heading of the list of variables.
    say(R"(\n What follows is a list of all the %t variables.)", R"(\x)", space.s1, " ", 0, 0, err);
    if (kTrace.failed(err)) return;
    // zvfprt selects the wording: 0 gives the short prompt, any other value the full explanation.
    if (full == 0) {
        say("   In each case enter A(ll)/S(ome)/N(one)/W(hich) to ", R"(say which \n     are to be %t.)", space.s2, " ",
            0, 0, err);
    } else {
        services::zvtog("t", 0, R"(\n In each case type:     a, s or n     and RETURN\n%s)", R"(\x)", R"(\x)",
                        " depending on whether you wish  ALL, SOME or NONE  of the", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (!err.isError()) say(" %t components of this variable to", R"(\n  be %t.)", space.s1, space.s2, 0, 0, err);
        if (!err.isError())
            say(" (Alternatively, type:   w   and RETURN  to find out %s", R"(\x)", " which are the ", " ", 0, 0, err);
        if (!err.isError()) say("  %t components of this variable.", R"(\x)", space.s1, " ", 0, 0, err);
    }
    if (!err.isError()) services::zvto(" ", err);
    if (kTrace.failed(err)) return;

    // 2. Each variable's choice asked in turn.
    ListWalker walker(candidates.list.first(static_cast<std::size_t>(std::max(0, candidates.length))));
    for (std::int32_t v = 1; v <= m.count; ++v) {
        const std::int32_t count = space.candidateCounts[at(v)];
        // Read before next moves the walker, so that it points at the entries of this variable and
        // not of the following one. The walker must also be moved for variables skipped below, or
        // later positions would be wrong.
        const auto position = static_cast<std::int32_t>(walker.pointer());
        (void)walker.next(count, m.components[at(v)]);
        // There is nothing to ask about a variable without candidates.
        if (count <= 0) {
            space.chosenCounts[at(v)] = 0;
            continue;
        }
        services::zvto1("%t", nameOf(m, v), 0, err);
        if (kTrace.failed(err)) return;
        while (true) {
            std::string answer(1, ' ');
            command::ansck(answer, "asnw", err);
            if (kTrace.failed(err)) return;
            const char a = lowerChar(answer[0]);
            if (a == 'n') {
                space.chosenCounts[at(v)] = 0;
                break;
            }
            // A question and not a choice: the candidates are shown and the same variable is asked
            // again, with no regard to the recovery setting.
            if (a == 'w') {
                avlc(space.s1, m, v, candidates, position, space.width, err);
                if (kTrace.failed(err)) return;
                say(" Now enter a response  (a/s/n) ", " for variable '%t'.", nameOf(m, v), " ", 0, 0, err);
                if (kTrace.failed(err)) return;
                continue;
            }
            // For 'a' numbersOk stays true and n stays 0, so chai1v is called at once. For 's'
            // chgcn first reads n numbers, at most as many as there are candidates, and chai1v is
            // skipped if they are refused.
            bool done = false;
            std::int32_t n = 0;
            bool numbersOk = true;
            if (a == 's') {
                chgcn(nameOf(m, v), count, space, n, numbersOk, err);
                if (kTrace.failed(err)) return;
            }
            if (numbersOk) {
                ChoiceResult result;
                chai1v(space, m.names[at(v)], a, n, result, err);
                if (kTrace.failed(err)) return;
                if (result.done) {
                    // chai1v looks the variable up by its name, so two variables with equal names
                    // could yield the wrong number; that is stopped here as an error.
                    services::tsteqi(result.variable, v, "E 1 200", err);
                    if (kTrace.checkFailed(err)) return;
                    done = true;
                }
            }
            if (done) break;
            // The same variable is asked again.
            if (recovery == 0) return kTrace.fail("E - Error in non-recovery mode", err);
            say(" Please enter the information for ", "variable '%t' again.", nameOf(m, v), " ", 0, 0, err);
            if (!err.isError())
                say(" Begin by entering again the %s", R"(\x)", "response (a/s/n/w) for this variable.", " ", 0, 0,
                    err);
            if (kTrace.failed(err)) return;
        }
    }
    ok = true;
}

// Repeats heading, menu and choice until one is accepted, then returns the list in result and its
// size in chosen. Each letter in offered must be one of "amn1fsLw". chosen is 0 from the start,
// and the only normal end is the return after step 5; the others carry an error.
void chss(std::string_view s1, std::string_view s2, std::string_view offered, const ChoiceModel& m,
          const ListView& candidates, ListOut& result, std::int32_t& chosen, std::span<char> candidateMap,
          std::span<char> chosenMap, OrderList* order, std::int32_t width, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHSS"};
    chosen = 0;
    // 1. The choices offered are known ones.
    for (char c : offered)
        if (std::string_view("amn1fsLw").find(c) == std::string_view::npos)
            return kTrace.fail("E--UNEXPECTED CHOICE IN GLOBANSCHOICE", err);
    const bool lists = offered.find('L') != std::string_view::npos;
    // At least one letter is needed because offered[0] is read below. 'L' costs one extra place,
    // as a blank is then added to the accepted answers: up to 20 letters without it, 19 with it.
    services::tstlei(1, static_cast<std::int64_t>(offered.size()), "E 1 133", err);
    if (!err.isError())
        services::tstlei(static_cast<std::int64_t>(offered.size()) + (lists ? 1 : 0), 20, "E 1 133", err);
    if (kTrace.checkFailed(err)) return;
    const bool single = offered.size() == 1;
    // The headings are left out only when the sole letter offered is not 1, f or s. "a" alone runs
    // without them, while "s" alone or "am" prints them.
    const bool headers = !(single && std::string_view("1fs").find(offered[0]) == std::string_view::npos);
    int full = 0, recovery = 0;
    services::zvfprt(full, err);
    if (!err.isError()) services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;

    // Summed in 64 bits so that a total too large for 32 bits is still seen correctly by the tests
    // before the offsets are narrowed.
    std::int64_t total = 0, candidateTotal = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) {
        total += m.components[at(v)];
        candidateTotal += candidates.counts[at(v)];
    }
    // The brief menu: one line.
    std::string brief = "  ";
    // 'L' comes first wherever it stands in offered. The two leading blanks are the empty state,
    // so a separator is added only once brief is longer than that: "aL" gives "  L(ists - the
    // default) A(ll)".
    if (lists) brief += menuLine('L').brief;
    for (char c : offered) {
        if (c == 'L') continue;
        if (brief.size() > 2) brief += ' ';
        brief += menuLine(c).brief;
    }

    while (true) {
        // 2. The heading of the choice.
        if (order != nullptr) order->count = 0;
        if (headers) {
            say(R"(\n   CHOICE OF WHICH %t VARIABLES YOU WANT)", R"(\n                TO BE %t.)", s1, s2, 0, 0, err);
            if (kTrace.failed(err)) return;
        }
        // 3. The choice asked for, unless there is only one.
        char choice = offered[0];
        // A single offered letter is carried out without asking.
        if (!single) {
            services::zvto(" Make ONE of the following choices:", err);
            if (kTrace.failed(err)) return;
            if (full != 0) {
                const auto line = [&](char c) {
                    const MenuLine& l = menuLine(c);
                    if (c == 'L') say(l.f1, l.f2, "variables, all or some of whose", s2, 0, 0, err);
                    else say(l.f1, l.f2, s1, s2, 0, 0, err);
                };
                if (lists) line('L');
                for (char c : offered)
                    if (c != 'L' && !err.isError()) line(c);
                if (!err.isError())
                    services::zvto(lists ? " Enter your choice now. ('L' is the default.)" : " Enter your choice now.",
                                   err);
            } else {
                // The one-line menu must fit both 79 characters and the width of the caller.
                services::incpar(static_cast<std::int32_t>(brief.size()), 79, "LLTMPL in CHSS", err);
                if (!err.isError())
                    services::incpar(static_cast<std::int32_t>(brief.size()), width, "LLINEW in CHSS", err);
                if (!err.isError()) services::zvto1("%s", brief, 0, err);
            }
            if (kTrace.failed(err)) return;
            std::string choices(offered);
            // A blank is accepted only when lists are offered, and it is then read as 'L', the
            // default named in the menu.
            if (lists) choices += ' ';
            std::string answer(1, ' ');
            command::ansck(answer, choices, err);
            if (kTrace.failed(err)) return;
            choice = answer[0] == ' ' ? 'L' : answer[0];
        }
        // 4. The choice carried out.
        bool failed = false;
        // Listing the candidates chooses nothing, so the loop starts over without counting it as a
        // failed answer.
        if (choice == 'w') {
            whichc(0, m, candidates, s1, width, err);
            if (!err.isError())
                say(R"(\n You will now be asked again to choose the)", R"(\n      %t variables.)", s2, " ", 0, 0, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (choice == 'a') {
            // The copy must fit the result's room: never cut short.
            services::incpar(candidates.length,
                             static_cast<std::int32_t>(std::min<std::size_t>(result.list.size(), INT32_MAX)),
                             result.roomName, err);
            if (kTrace.failed(err)) return;
            eqptr(m.count, candidates.counts, candidates.length, candidates.list, result.counts, result.length,
                  result.list);
        } else if (choice == 'n') {
            zroptr(m.count, result.counts, result.length);
        } else if (choice == 'm') {
            // A result of 0 means no macro was found; the choice then fails and the menu is shown
            // again.
            if (mcptr(m.count, m.components, candidates.counts, result.counts, result.length) == 0) {
                say(R"(\n  None of the %t variables are macros.)", R"(\x)", s1, " ", 0, 0, err);
                if (kTrace.failed(err)) return;
                failed = true;
            }
        } else if (choice != 'L' && candidateTotal == 0) {
            // Nothing can be chosen: no dialog can succeed.
            failed = true;
        } else {
            // Sets up both maps afresh in every round, which removes the marks of a refused
            // dialog: candidates become 'y' and the rest 'n', and nothing is chosen yet.
            ssltc('y', 'n', candidates.counts, candidates.list, m.components, total, m.count, candidateMap, 1, err);
            if (kTrace.failed(err)) return;
            // The fill below writes total characters without looking at the size of chosenMap, so
            // the room must be tested first.
            services::tstlei(total, static_cast<std::int64_t>(chosenMap.size()), "E 1 110", err);
            if (kTrace.checkFailed(err)) return;
            std::fill(chosenMap.begin(), chosenMap.begin() + total, 'n');
            std::fill(result.counts.begin(), result.counts.begin() + m.count, 0);
            // result.list is about to hold one offset per variable, so it needs m.count places
            // even if fewer components are chosen in the end.
            services::incpar(m.count, static_cast<std::int32_t>(std::min<std::size_t>(result.list.size(), INT32_MAX)),
                             result.roomName, err);
            if (kTrace.failed(err)) return;
            // Every offset is at most total, so this test keeps the casts to 32 bits exact.
            services::tstlei(total, INT32_MAX, "E 1 120", err);
            if (kTrace.checkFailed(err)) return;
            std::int64_t off = 0;
            for (std::int32_t v = 1; v <= m.count; ++v) {
                // Component j of variable v lies at index offset + j - 1 of the maps. With 2, 3
                // and 1 components the offsets are 0, 2 and 5, and component 2 of variable 2 is at
                // index 3.
                result.list[at(v)] = static_cast<std::int32_t>(off);
                off += m.components[at(v)];
            }
            ChoiceSpace space = dialogSpace(m, s1, s2, candidateMap, chosenMap, candidates, result, width, order);
            bool ok = false;
            if (choice == 'L') {
                bool quit = false;
                // chssl returns the chosen components in result itself, so ssctl is not called for
                // it here. Quitting counts as a failed choice even though a partial selection may
                // be in result.
                chssl(m, s1, s2, candidates, candidateMap, chosenMap, result, chosen, quit, width, order, err);
                if (kTrace.failed(err)) return;
                ok = !quit;
            } else {
                // The second argument is the number of names: 1 fixes it, 0 lets the user say how
                // many.
                if (choice == '1') chfew(space, 1, ok, err);
                else if (choice == 'f') chfew(space, 0, ok, err);
                else chsome(space, candidates, ok, err);
                if (kTrace.failed(err)) return;
                if (ok) {
                    // Gathers the 'y' marks into counts and list. This overwrites the offsets in
                    // result.list, so it must follow the last use of space.
                    ssctl('y', 1, chosenMap, m.count, m.components, 0, result.counts, result.roomName, 0, result.list,
                          result.length, err);
                    if (kTrace.failed(err)) return;
                }
            }
            failed = !ok;
        }
        if (!failed) {
            // 5. The total chosen.
            std::int64_t sum = 0;
            for (std::int32_t v = 1; v <= m.count; ++v) sum += result.counts[at(v)];
            // Capped at the largest 32-bit value, so a huge sum cannot turn negative.
            chosen = static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
            if (headers) {
                say(R"(\n  Total number (of components) chosen to)", R"(\n   be %t is %i.)", s2, " ", chosen, 0, err);
                if (kTrace.failed(err)) return;
            }
            // An empty selection is valid only if 'n' was among the choices. It can arise
            // otherwise, for example when every variable is answered with n under 's'.
            if (offered.find('n') == std::string_view::npos && chosen == 0) {
                services::zvto("This is not a valid choice since there must be at least one.", err);
                if (!err.isError()) services::zvto("   Please choose again. ", err);
                if (kTrace.failed(err)) return;
                continue;
            }
            services::zvto(" ", err);
            if (kTrace.failed(err)) return;
            // These choices carry no typed sequence, so the order follows the variable numbers:
            // counts 0, 2, 0, 1 give 2, 4, and 'n' leaves it empty. For 1, f and L the order from
            // the dialog is kept.
            if (order != nullptr && (choice == 'a' || choice == 'm' || choice == 's' || choice == 'n')) {
                order->count = 0;
                if (choice != 'n')
                    for (std::int32_t v = 1; v <= m.count; ++v)
                        if (result.counts[at(v)] != 0) {
                            appendOrder(*order, v, err);
                            if (kTrace.failed(err)) return;
                        }
            }
            return;
        }
        // 6. An unexpected answer asks again (refused outside recovery).
        services::zvto(R"(\n Please make your choice again.)", err);
        if (kTrace.failed(err)) return;
        // Without recovery a failed choice is an error instead of another round, so the loop
        // cannot go on asking.
        if (recovery == 0) return kTrace.fail("E-Unexpected input in non-recovery mode", err);
    }
}

}  // namespace closure
