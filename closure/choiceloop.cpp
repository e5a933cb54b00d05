/*
 * Runs the dialogue in which a user picks components of variables out of a set of candidates.
 * chssl prepares the maps and offsets, then reads one command per turn and hands it on: chasl
 * takes the items of an "a" or "s" line, asking through chgcn and rdcmp for component numbers
 * where needed, while whichc, chwch and chhlp only print. The commands share one ChoiceSpace, so
 * each sees what earlier ones chose. Outside recovery mode refused input generally ends the run
 * with an error, where a user in recovery mode could try again.
 */
#include "closure/choiceloop.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "closure/numberlist.hpp"
#include "command/prompts.hpp"
#include "harray/arraytext.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

// Positions in a line, variable numbers and map columns are all counted from 1 here; 0 is not a
// legal argument, as it would wrap to a huge index.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The line without its trailing blanks.
std::string_view rtrim(std::string_view s)
{
    // A line that is empty or all blanks gives npos, which must not reach the n + 1 below. Only
    // the blank is removed, so a trailing tab stays.
    const std::size_t n = s.find_last_not_of(' ');
    return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

// Changes only the letters A to Z and does not depend on the locale.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The view points into model.names and is good only as long as those strings are.
std::string_view nameOf(const ChoiceModel& model, std::int32_t v)
{
    return trimmedView(std::string_view(model.names[at(v)]).substr(0, 15));
}

// Texts standing for the two status texts in the help tables.
constexpr const char* kS1 = "\x01";
constexpr const char* kS2 = "\x02";

// Two formats and the texts that fill them. A null f2 prints as \x, which adds nothing, and a null
// text as a blank.
struct HelpLine {
    const char* f1;
    const char* f2;
    const char* t1;
    const char* t2;
};

void helpLine(const HelpLine& h, std::string_view s1, std::string_view s2, ErrMsg& err)
{
    // The markers are recognised by address, not by content, so the tables have to use kS1 and kS2
    // themselves; writing "\x01" in a table could give another address and print the raw
    // character.
    const auto text = [&](const char* t) -> std::string_view {
        if (t == nullptr) return " ";
        if (t == kS1) return s1;
        if (t == kS2) return s2;
        return t;
    };
    services::zvtog("t", 0, h.f1, h.f2 == nullptr ? R"(\x)" : h.f2, R"(\x)", text(h.t1), text(h.t2), " ", 0, 0, 0.0f,
                    0.0f, err);
}

// The commands listed here must stay in step with those chssl accepts and with the letters in
// commandHelp, since nothing ties the three together.
constexpr HelpLine kGeneralHelp[] = {
    {R"(\nThe commands are:\n%s)", nullptr, "COMMAND          MEANING", nullptr},
    {"a <list>         All  %t components of", "                 the variables in the list.", kS1, nullptr},
    {"s <list>         Some %t components of", "                 the variables in the list.", kS1, nullptr},
    {"m                Choose all %t MACRO variables.", nullptr, kS1, nullptr},
    {"w                Which are the %t variables?", nullptr, kS1, nullptr},
    {"c                Which are the %t variables (so far)?", nullptr, kS2, nullptr},
    {"f                Finish.", nullptr, nullptr, nullptr},
    {R"(q                Quit. (Give up this attempt\n%s)", nullptr, "                 to choose a set of variables.)",
     nullptr},
    {R"(?                Help.\n)", "? <list>         Detailed help for the %s", "specified commands.", nullptr},
};

// The letter is kept in lower case, because chhlp lowers the typed word before comparing.
struct CommandHelp {
    char letter;
    std::vector<HelpLine> lines;
};

// Built once, on the first call, and never changed, so chhlp may hold a pointer to an entry while
// it prints. The entry for '?' has no lines: "? ?" prints nothing, but is not refused as an
// unknown command.
const std::vector<CommandHelp>& commandHelp()
{
    static const std::vector<CommandHelp> help = {
        {'a',
         {{R"(\n TO CHOOSE ALL %t COMPONENTS OF A VARIABLE)", R"(\n\n Command:  a <list>     %s)", kS1,
           "(for 'choosing ALL components')"},
          {R"(\n  <list>  is the variables which %s)", nullptr, "are to have all components selected.", nullptr}}},
        {'s',
         {{R"(\n TO CHOOSE SOME %t COMPONENTS OF A VARIABLE)", R"(\n\n Command:  s <list>     %s)", kS1,
           "(for 'choosing SOME components')"},
          {R"(\n  <list>  is the variables which %s)", nullptr, "are to have some components selected.", nullptr}}},
        {'m',
         {{R"(\n TO CHOOSE ALL %t MACRO VARIABLES)", R"(\n\n Command:  m   (for 'MACRO'))", kS1, nullptr},
          {R"(\n [Here, MACRO just means %s)", nullptr, "variables with exactly 1 component.]", nullptr}}},
        {'w',
         {{R"(\n TO BE REMINDED OF WHICH COMPONENTS OF)", nullptr, nullptr, nullptr},
          {" THE VARIABLES ARE %t", R"(\n\n%s)", kS1, " Command:  w     (for 'WHICH')"}}},
        {'c',
         {{R"(\n TO BE REMINDED OF WHICH COMPONENTS OF THE VARIABLES)", nullptr, nullptr, nullptr},
          {" HAVE ALREADY BEEN CHOSEN AS %t", R"(\n\n%s)", kS2, " Command:  c     (for 'CHOSEN?')"}}},
        {'f', {{R"(\n TO FINISH SELECTING A SET OF VARIABLES\n\n%s)", nullptr, " Command:  f     (for 'FINISH')", nullptr}}},
        {'q',
         {{R"(\n TO QUIT THIS ATTEMPT AT CHOOSING A SET OF VARIABLES\n\n%s)", nullptr,
           " Command  q     (for 'QUIT')", nullptr},
          {R"(\n (Note that if you quit you will %s)", R"(\n and will be able to start %s)",
           "lose any changes you have made,", "choosing a set of variables again.)"}}},
        {'?', {}},
    };
    return help;
}

}  // namespace

// Reads command letters from the 1-based position on. With none there it prints the general table,
// which chssl uses by passing an empty line.
void chhlp(std::string_view line, int position, std::string_view s1, std::string_view s2, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHHLP"};
    int found = 0, first = 0, last = 0;
    services::zvgnwl(line, position, found, first, last, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        for (const HelpLine& h : kGeneralHelp) {
            helpLine(h, s1, s2, err);
            if (kTrace.failed(err)) return;
        }
        return;
    }
    while (found != 0) {
        const std::string_view word = line.substr(at(first), static_cast<std::size_t>(last - first + 1));
        const CommandHelp* help = nullptr;
        // Only one-letter words can match, so "as" is reported as unknown and not read as two
        // commands. An unknown word does not stop the words after it.
        if (word.size() == 1)
            for (const CommandHelp& c : commandHelp())
                if (c.letter == lowerChar(word[0])) help = &c;
        if (help == nullptr) {
            services::zvto1(R"(\n There is no command called '%t'.)", word, 0, err);
            if (kTrace.failed(err)) return;
        } else {
            for (const HelpLine& h : help->lines) {
                helpLine(h, s1, s2, err);
                if (kTrace.failed(err)) return;
            }
        }
        services::zvgnwl(line, last + 1, found, first, last, err);
        if (kTrace.failed(err)) return;
    }
}

// Reads as many lines as it takes to collect the wanted numbers. ok stays false unless the list is
// completed, so a refused list and a failed call both leave it false; err tells them apart.
void rdcmp(std::span<std::int32_t> list, std::string_view listName, std::int32_t start, std::int32_t wanted,
           std::int32_t width, bool& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDCMP"};
    ok = false;
    bool shortened = false;
    if (width > 200) {
        services::zvtog("t", 0, R"(\n \%\%WARNING from routine '%t'.)",
                        R"(\n Only the first %i characters per line will be read.\n)", R"(\x)", "RDCMP", " ", " ", 200, 0,
                        0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        services::zvwrnAdd();
        shortened = true;
        width = 200;
    }
    NumberListSetup setup;
    setup.capacity = static_cast<std::int32_t>(list.size());
    setup.capacityName = listName;
    setup.list = list;
    setup.start = start;
    setup.expected = wanted;
    NumberListResult r;
    // 's' starts a new list and 'c' continues it on the next line. The result r lives outside the
    // loop because it carries the count from line to line.
    char action = 's';
    while (true) {
        std::string text(static_cast<std::size_t>(std::max(1, width)), ' ');
        command::zvincs(text, err);
        if (kTrace.failed(err)) return;
        clcmp(action, text, setup, r, err);
        if (kTrace.failed(err)) return;
        // A refused list is not asked for again here; the caller decides what to do about it.
        if (!r.ok) break;
        // A line that ends with a range may complete the list: the reader
        // would wait for a comma, but nothing more is wanted.
        if (r.done || r.count == wanted) {
            ok = true;
            break;
        }
        action = 'c';
    }
    // Set only after the loop, because err is tested after every call inside it. It is set whether
    // or not the list was completed.
    if (shortened) err.set("W-INPUT LINE SHORTENED IN RDCMP");
}

// Asks for a count from 1 to most and then for that many component numbers, which rdcmp puts in
// space.numbers. Nothing is chosen yet: the caller passes count on to chai1v, and should do so
// only when ok is true.
void chgcn(std::string_view name, std::int32_t most, const ChoiceSpace& space, std::int32_t& count, bool& ok,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHGCN"};
    ok = false;
    const std::string_view typed = trimmedView(name);
    services::zvtog("t", 0, R"(\n Type in the NUMBER of components of '%t' you)", " wish to set %t.", R"(\x)", typed,
                    space.s2, " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    command::zvbet(1, most, count, err);
    if (kTrace.failed(err)) return;
    services::zvtog("t", 0, R"(\n Type in the %i ACTUAL COMPONENT(S) of '%t' you)", " wish to set %t.", R"(\x)",
                    typed, space.s2, " ", count, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    rdcmp(space.numbers, space.numbersName, space.numbersStart, count, space.width, ok, err);
    if (kTrace.failed(err)) return;
}

// Prints from a component list, where only partly included variables have entries. The counts and
// the list must therefore agree, or numbers would be shown under the wrong variable.
void whichc(int unit, const ChoiceModel& m, const ListView& list, std::string_view status, std::int32_t width,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WHICHC"};
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) total += list.counts[at(v)];
    services::zvtog("u", unit, R"(\n  TOTAL NUMBER OF %t VARIABLES IS %i.)", R"(\n    THEY ARE AS FOLLOWS:\n)", R"(\x)",
                    status, " ", " ", static_cast<std::int32_t>(total), 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    ListWalker walker(list.list.first(static_cast<std::size_t>(std::max(0, list.length))));
    for (std::int32_t v = 1; v <= m.count; ++v) {
        const std::int32_t count = list.counts[at(v)];
        const std::int32_t ncp = m.components[at(v)];
        if (count == 0) continue;
        // Zero has already been passed over, so this stops negative counts. The second test runs
        // only if the first one held, which keeps the first error in err.
        services::tstlei(0, count, "E 1 110", err);
        if (!err.isError()) services::tstlei(count, ncp, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
        if (count == ncp) {
            services::zvtog("u", unit, " All %i components of '%t'", R"(\x)", R"(\x)", nameOf(m, v), " ", " ", count, 0,
                            0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // The start is taken before next moves the walker past this variable's entries. With 2 of
        // 5, 4 of 4 and 3 of 6 components, the third variable's entries come right after the two
        // of the first, as the whole one has none.
        const auto start = static_cast<std::int32_t>(walker.pointer());
        (void)walker.next(count, ncp);
        services::zvtog("u", unit, " Just %i of the %i components of '%t'", " -- namely components:", R"(\x)",
                        nameOf(m, v), " ", " ", count, ncp, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        prcmp(unit, list.list.first(static_cast<std::size_t>(std::max(0, list.length))), count, start, width, err);
        if (kTrace.failed(err)) return;
    }
}

// Gives the same kind of report as whichc, but finds the components by scanning the map for
// letter. During the dialogue result.list holds offsets and not yet a list, so the map is the only
// record of which components are chosen.
void chwch(int unit, const ChoiceModel& m, std::span<const std::int32_t> chosenCounts,
           std::span<const std::int32_t> offsets, std::span<const char> map, std::string_view status, char letter,
           std::int32_t width, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHWCH"};
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) total += chosenCounts[at(v)];
    services::zvtog("u", unit, R"(\n  TOTAL NUMBER OF %t VARIABLES (SO FAR) IS %i.)", R"(\n    THEY ARE AS FOLLOWS:\n)",
                    R"(\x)", status, " ", " ", static_cast<std::int32_t>(total), 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    for (std::int32_t v = 1; v <= m.count; ++v) {
        const std::int32_t count = chosenCounts[at(v)];
        const std::int32_t ncp = m.components[at(v)];
        if (count == 0) continue;
        services::tstlei(0, count, "E 1 110", err);
        if (!err.isError()) services::tstlei(count, ncp, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
        if (count == ncp) {
            services::zvtog("u", unit, " All %i components of '%t'", R"(\x)", R"(\x)", nameOf(m, v), " ", " ", count, 0,
                            0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        services::zvtog("u", unit, " Just %i of the %i components of '%t'", " -- namely components:", R"(\x)",
                        nameOf(m, v), " ", " ", count, ncp, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        // A fresh state for each variable starts a new number list; the call with 0, 0 after the
        // loop closes it.
        harray::NumberListState state;
        for (std::int32_t k = 1; k <= ncp; ++k) {
            // offsets holds the number of columns before each variable. With offset 3, component 2
            // is column 5, which is index 4.
            if (map[at(offsets[at(v)] + k)] != letter) continue;
            harray::zvlstc(unit, width, 1, k, state, err);
            if (kTrace.failed(err)) return;
        }
        harray::zvlstc(unit, width, 0, 0, state, err);
        if (kTrace.failed(err)) return;
    }
}

// Carries out the items of an "a" or "s" line one after another. An item is a variable name or,
// under "a" only, an argument list in brackets or a name followed by one. Each item takes effect
// at once, and what earlier items chose is not undone when a later one is refused.
void chasl(std::string_view line, int position, const ChoiceSpace& space, char command, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHASL"};
    static_assert(kMaxArguments < 16);
    const ChoiceModel& m = *space.model;
    int recovery = 0;
    services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    // A refused item: outside recovery mode the run ends.
    const auto refused = [&]() -> bool {
        if (recovery == 0) {
            kTrace.fail("E-Unexpected input in non-recovery mode", err);
            return true;
        }
        return false;
    };
    // Only prints the message; the caller has to leave the line itself.
    const auto ignoreRest = [&]() {
        services::zvto(R"(\n Ignoring the rest of this input line.)", err);
        if (kTrace.failed(err)) return;
    };
    const auto order = [&](std::int32_t v) -> bool {
        if (space.order == nullptr) return true;
        appendOrder(*space.order, v, err);
        return !kTrace.failed(err);
    };
    // An argument list from line position `from` (1-based) to the line's
    // end; `next` comes back after its ")".  false: stop reading the line
    // (err tells whether the call failed).
    const auto readList = [&](int from, bool elements, ArgumentList& args, int& next, bool& skip) -> bool {
        skip = false;
        // The whole rest of the line is passed, not just the current word, since an argument list
        // may contain blanks and so run over several words.
        const std::string_view text = rtrim(line).substr(at(from));
        clas('w', text, m.setNames, elements, kMaxArguments, false, args, err);
        if (kTrace.failed(err)) return false;
        if (!args.goOn) {
            if (!refused()) ignoreRest();
            return false;
        }
        // closeAt is counted from the "(", which stands at from. With "(" at position 5 and
        // closeAt 7, the ")" is at 11 and reading resumes at 12.
        next = from + args.closeAt;
        // The list could be read to its end but is not acceptable, so in recovery mode only this
        // item is dropped and the line goes on after it.
        if (!args.valid) {
            if (refused()) return false;
            skip = true;
            return true;
        }
        if (!args.closed) {
            kTrace.internal("E-FNDEND should be TRUE", err);
            return false;
        }
        return true;
    };

    // Tells a line with no items at all, which gets a message, from the normal end of a line.
    bool any = false;
    int pos = position;
    while (true) {
        int found = 0, first = 0, last = 0;
        services::zvgnwl(line, pos, found, first, last, err);
        if (kTrace.failed(err)) return;
        if (found == 0) {
            if (any) return;
            services::zvto(R"(\n No variables specified. (No change made.))", err);
            if (kTrace.failed(err)) return;
            (void)refused();
            return;
        }
        any = true;
        const std::string item(line.substr(at(first), static_cast<std::size_t>(last - first + 1)));
        const std::size_t open = item.find('(');
        if (command == 'a' && open != std::string::npos) {
            const bool setItem = open == 0;
            // A bare argument list needs only the set information; a name with arguments needs the
            // subset information as well.
            if (!m.setInfo || (!setItem && !m.subsetInfo)) {
                // Nothing of the line after an item that cannot be read is
                // chosen: its words may belong to the item.
                services::zvto1("Cannot process '%t'.", item, 0, err);
                if (!err.isError())
                    services::zvto(setItem ? R"(\n Set name and/or variable argument info is not available.)"
                                           : R"(\n Set,subset and/or variable argument info is not available.)",
                                   err);
                if (kTrace.failed(err)) return;
                if (!refused()) ignoreRest();
                return;
            }
            if (open > 80) return kTrace.internal("E-VNAME not long enough", err);
            ArgumentList args;
            int next = 0;
            bool skip = false;
            if (!readList(first + static_cast<int>(open), !setItem, args, next, skip)) return;
            // Moved on before skip is tested, otherwise a dropped item would be read again without
            // end.
            pos = next;
            if (skip) continue;
            const auto sets = std::span<const std::int32_t>(args.sets).first(static_cast<std::size_t>(args.nargs));
            if (setItem) {
                std::int32_t n = 0;
                chsvs(space, sets, n, err);
                if (kTrace.failed(err)) return;
                if (n == 0 && refused()) return;
                continue;
            }
            const std::string name = item.substr(0, open);
            ComponentsFound components;
            clcmpa(name, args, m.sets, m.subsets, {m.objects(), false, {}},
                   static_cast<std::int32_t>(space.numbers.size()), space.numbersName, space.numbersStart,
                   space.numbers, components, err);
            if (kTrace.failed(err)) return;
            if (!components.accepted) {
                if (recovery == 0) return kTrace.internal("E-CLCMPA error", err);
                continue;
            }
            ChoiceResult result;
            // The command was "a", but the arguments pick out particular components, so the choice
            // is made as for 's' with the numbers clcmpa has just stored.
            chai1v(space, name, 's', components.count, result, err);
            if (kTrace.failed(err)) return;
            if (!result.done) {
                if (recovery == 0) return kTrace.internal("E-CHAI1V error", err);
                continue;
            }
            if (result.notNew > 0) {
                services::zvtog("t", 0, R"(\n Some components of '%t' have been specified )", "more than once.",
                                R"(\x)", nameOf(m, result.variable), " ", " ", 0, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                if (refused()) return;
                continue;
            }
            if (!order(result.variable)) return;
            continue;
        }
        pos = last + 1;
        std::int32_t count = 0;
        // Component numbers are asked for only when the item names a variable of the model. For
        // any other word count stays 0 and chai1v is left to deal with the name.
        if (command == 's') {
            std::int32_t isVariable = 0, v = 0;
            services::gicfd(item, m.count, m.names, 1, m.count, isVariable, v, err);
            if (kTrace.failed(err)) return;
            if (isVariable != 0) {
                bool ok = false;
                chgcn(item, m.components[at(v)], space, count, ok, err);
                if (kTrace.failed(err)) return;
                if (!ok) {
                    services::zvto1(" No change made to the variable '%t'.)", item, 0, err);
                    if (kTrace.failed(err)) return;
                    if (refused()) return;
                    continue;
                }
            }
        }
        ChoiceResult result;
        chai1v(space, item, command, count, result, err);
        if (kTrace.failed(err)) return;
        // The order records a variable only when chai1v reports the choice as done; if not, the
        // next item is read.
        if (result.done && !order(result.variable)) return;
    }
}

// Sets up the maps, runs the dialogue, and turns the chosen map into a component list. The caller
// must look at quit before using the result, because the list and the total are produced after "q"
// as well.
void chssl(const ChoiceModel& m, std::string_view s1, std::string_view s2, const ListView& candidates,
           std::span<char> candidateMap, std::span<char> chosenMap, ListOut& result, std::int32_t& chosen,
           bool& quit, std::int32_t width, OrderList* order, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHSSL"};
    // 1. The arguments of the variables checked.
    if (order != nullptr) order->count = 0;
    if (m.setInfo) {
        services::tstlei(m.count, static_cast<std::int64_t>(m.argCounts.size()), "E 1 95", err);
        if (kTrace.checkFailed(err)) return;
    }
    int recovery = 0;
    services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    if (width > 200) return kTrace.internal("E-Variable LINE not long enough", err);
    // 2. The room for the components chosen.
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) total += m.components[at(v)];
    // The list needs one place per variable even if nothing is chosen, as the offsets below are
    // written there first.
    services::incpar(m.count, static_cast<std::int32_t>(std::min<std::size_t>(result.list.size(), INT32_MAX)),
                     result.roomName, err);
    if (kTrace.failed(err)) return;
    // Must come before the loop, which narrows the offsets to 32 bits.
    services::tstlei(total, INT32_MAX, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    std::int64_t off = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) {
        // Until the dialogue ends, these places hold the number of components before each
        // variable: components 3, 2 and 4 give 0, 3 and 5.
        result.list[at(v)] = static_cast<std::int32_t>(off);
        off += m.components[at(v)];
    }
    ssltc('y', 'n', candidates.counts, candidates.list, m.components, total, m.count, candidateMap, 1, err);
    if (kTrace.failed(err)) return;
    // The room is tested before the fill, which would otherwise write past the end of the map.
    services::tstlei(total, static_cast<std::int64_t>(chosenMap.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    std::fill(chosenMap.begin(), chosenMap.begin() + total, 'n');
    std::fill(result.counts.begin(), result.counts.begin() + m.count, 0);
    quit = false;

    ChoiceSpace space = dialogSpace(m, s1, s2, candidateMap, chosenMap, candidates, result, width, order);

    // 3. The commands read and carried out until the choice is done.
    while (true) {
        services::zvto(R"(\n > Next command (or ? for help))", err);
        if (kTrace.failed(err)) return;
        std::string text(static_cast<std::size_t>(std::max(1, width)), ' ');
        command::zvincs(text, err);
        if (kTrace.failed(err)) return;
        const std::string_view line = rtrim(text);
        // The commands without arguments match the whole line, so "m x" is not taken as "m" and
        // falls through to the message about unexpected commands.
        if (line == "m" || line == "M") {
            std::int32_t n = 0;
            // An empty set list asks chsvs for the macro variables; a bracketed item in chasl
            // makes the same call with sets.
            chsvs(space, {}, n, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (line == "w" || line == "W") {
            whichc(0, m, candidates, s1, space.width, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (line == "c" || line == "C") {
            chwch(0, m, result.counts, space.offsets, chosenMap, s2, 'y', 79, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (line == "f" || line == "F") break;
        if (line == "q" || line == "Q") {
            // Confirmation is asked for only in recovery mode; otherwise "q" takes effect at once.
            if (recovery != 0) {
                services::zvto(R"(\n Are you sure [y/n] ?   )", err);
                if (kTrace.failed(err)) return;
                std::string answer(1, ' ');
                command::ansck(answer, "yn", err);
                if (kTrace.failed(err)) return;
                if (answer[0] == 'n') continue;
            }
            quit = true;
            break;
        }
        int found = 0, first = 0, last = 0;
        services::zvgnwl(line, 1, found, first, last, err);
        if (kTrace.failed(err)) return;
        // A blank line is no error: the prompt is simply shown again.
        if (found == 0) continue;
        const std::string_view word = line.substr(at(first), static_cast<std::size_t>(last - first + 1));
        if (word[0] == '?') {
            // Reading starts right after the "?", so "?a" and "? a" give the same help.
            chhlp(line, first + 1, s1, s2, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (word.size() == 1 && (lowerChar(word[0]) == 'a' || lowerChar(word[0]) == 's')) {
            chasl(line, last + 1, space, lowerChar(word[0]), err);
            if (kTrace.failed(err)) return;
            continue;
        }
        services::zvto(R"(\n This is not one of the expected commands.)", err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) return kTrace.fail("E - Error in non-recovery mode", err);
        services::zvto(" Do you want a list of the legal commands?   [Y/n]", err);
        if (kTrace.failed(err)) return;
        std::string answer(1, ' ');
        // The blank is among the legal answers and counts as yes, in line with the capital Y in
        // the question.
        command::ansck(answer, " yn", err);
        if (kTrace.failed(err)) return;
        if (answer[0] != 'n') {
            chhlp("", 1, s1, s2, err);
            if (kTrace.failed(err)) return;
        }
    }
    // 4. The list of the components chosen and their total.
    ssctl('y', 1, chosenMap, m.count, m.components, 0, result.counts, result.roomName, 0, result.list, result.length,
          err);
    if (kTrace.failed(err)) return;
    std::int64_t sum = 0;
    // Counts components, not variables: 2 of 5 from one variable and all 4 of another make 6.
    for (std::int32_t v = 1; v <= m.count; ++v) sum += result.counts[at(v)];
    chosen = static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

}  // namespace closure
