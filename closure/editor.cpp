/*
 * Runs the dialogue in which a user changes which components of each variable are exogenous or
 * endogenous, with its help texts, swaps, displays, saving and abort. The working state is a map
 * with one letter per component, 'x' or 'n', plus exogenous and endogenous counts per variable;
 * commands change map and counts together. enmod builds the map from the incoming lists, loops
 * over commands, and turns the map back into lists only when the closure is saved or finished. The
 * other routines each serve one command and read its arguments from the same input line, starting
 * at a position counted from 1.
 */
#include "closure/editor.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "closure/checks.hpp"
#include "closure/choiceloop.hpp"
#include "closure/componentlist.hpp"
#include "closure/environment.hpp"
#include "command/prompts.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/stagedfiles.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

// Variables, components and line positions count from 1 here, the containers from 0. The argument
// must be at least 1, since 0 would wrap to a huge index. For a variable's component k the place
// in the map is at(offset + k), so offset 4 and k 1 give index 4.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Changes only A to Z and does not depend on the locale.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

// The view points into the model's own name, so it must not outlive the model's table. Only the
// first 15 characters count, less the blanks trimmed off.
std::string_view nameOf(const ChoiceModel& model, std::int32_t v)
{
    return trimmedView(std::string_view(model.names[at(v)]).substr(0, 15));
}

// Narrows zvtog to what this code needs: two format parts, two texts and one integer, with blanks
// and zeros for the rest. A message without a number passes 0 for i1.
void say(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2, std::int32_t i1,
         ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, R"(\x)", t1, t2, " ", i1, 0, 0.0f, 0.0f, err);
}

// Every letter other than 'x' reads as endogenous, which is why enchv and enwxn check the letter
// before it gets here.
std::string_view statusWord(char letter) { return letter == 'x' ? "exogenous" : "endogenous"; }

// The next word of the line from `pos`; empty when there is none.
std::string_view nextWord(std::string_view line, int& pos, ErrMsg& err)
{
    // first and last are both inclusive and count from 1: a word at places 4 to 6 gives length 3
    // and leaves pos at 7, ready for the next call. The result is a view into the line, so the
    // line must stay alive and unchanged while the word is in use. An error also gives an empty
    // word, so callers test err before they test for emptiness.
    int found = 0, first = 0, last = 0;
    services::zvgnwl(line, pos, found, first, last, err);
    if (err.isError() || found == 0) return {};
    pos = last + 1;
    return line.substr(at(first), static_cast<std::size_t>(last - first + 1));
}

std::int32_t findVariable(const ChoiceModel& m, std::string_view name, ErrMsg& err)
{
    // Variable numbers start at 1, which leaves 0 free to mean that the name is unknown. Callers
    // must test for 0 before they index with at().
    std::int32_t found = 0, v = 0;
    services::gicfd(name, m.count, m.names, 1, m.count, found, v, err);
    return found != 0 ? v : 0;
}

// The words commandOf accepts. The longest has four letters, matching the four characters it
// compares; a longer command added here could never match.
constexpr const char* kCommands[] = {"sx", "sxs", "sn", "sns", "sw", "wx", "wn", "save", "f", "a", "?"};

// One output line of help: a format and the text put into it. A null text stands for a single
// blank.
struct HelpLine {
    const char* f1;
    const char* text;
};

std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// The detailed help of one command, found by enhlp through an exact match on the command word.
struct CommandHelp {
    const char* command;
    std::vector<HelpLine> lines;   // "\x02NN" as a text: NN dashes
};

const std::vector<CommandHelp>& commandHelp()
{
    // Built on the first call and kept for the whole run, so enhlp may hold pointers into it. The
    // marker and its digits are separate literals because a hexadecimal escape would otherwise
    // swallow the digits that follow it. "?" has an entry without lines: asking for help on it
    // prints nothing, but is not answered as an unknown command.
    static const std::vector<CommandHelp> help = {
        {"sx",
         {{R"(\nTo set ALL components of a variable exogenous.\n%s)", "\x02" "45"},
          {R"(\nCommand: sx <list>  (for '%t'))", "Setting all eXogenous"},
          {R"(\n  <list> Is the variables which are to have all\n%s)", "         components set exogenous."}}},
        {"sn",
         {{R"(\nTo set ALL components of a variable endogenous.\n%s)", "\x02" "46"},
          {R"(\nCommand: sn <list>  (for '%t'))", "Setting all eNdogenous"},
          {R"(\n  <list> Is the variables which are to have all\n%s)", "         components set endogenous."}}},
        {"sw",
         {{R"(\nTo SWAP two variables.\n%s)", "\x02" "21"},
          {R"(\nCommand: sw <v1> <v2>  (for '%t'))", "SWap two variables"},
          {R"(\n<v1> and <v2> are variables.)", nullptr},
          {R"(\nRules for use:)", nullptr},
          {"      - Variables v1 and v2 must have the same %s", "number of components."},
          {"      - Both variables must either have all %s", "components being exogenous,"},
          {"        or all components being endogenous.", nullptr},
          {"      - If v1 has all components being %s", "exogenous, then v2 must have"},
          {"        all components being endogenous %s", "(and vice-versa)."}}},
        {"sxs",
         {{R"(\nTo set SOME components of a variable exdogenous.\n%s)", "\x02" "46"},
          {R"(\nCommand: sxs <list>  (for '%t'))", "Setting eXogenous Some"},
          {R"(\n  <list> Is the variables which are to have some\n%s)", "         components set exogenous."},
          {R"(\n  Prompted for: The number of components %s)", "to be set."},
          {"                The ACTUAL components.", nullptr}}},
        {"sns",
         {{R"(\nTo set SOME components of a variable endogenous.\n%s)", "\x02" "47"},
          {R"(\nCommand: sns <list>  (for '%t'))", "Setting eNdogenous Some"},
          {R"(\n  <list> Is the variables which are to have some\n%s)", "         components set endogenous."},
          {R"(\n  Prompted for: The number of components %s)", "to be set."},
          {"                The ACTUAL components.", nullptr}}},
        {"wx",
         {{R"(\nTo see which components of variables %s)", "are exogenous."},
          {"-------------------------------------%s", "\x02" "13"},
          {R"(\nCommands: wx)", nullptr},
          {"          wx <list>  (for '%t')", "Which variables are eXogenous"},
          {R"(\n   <list> Is the variables which are to be viewed.)", nullptr},
          {"   (Note if NO list is specified all variables %s", "are shown.)"}}},
        {"wn",
         {{R"(\nTo see which components of variables %s)", "are endogenous."},
          {"-------------------------------------%s", "\x02" "14"},
          {R"(\nCommands: wn)", nullptr},
          {"          wn <list>  (for '%t')", "Which variables are eNdogenous"},
          {R"(\n   <list> Is the variables which are to be viewed.)", nullptr},
          {"   (Note if NO list is specified all variables %s", "are shown.)"}}},
        {"f",
         {{R"(\nTo finish modification.\n%s)", "\x02" "22"},
          {R"(\nCommand: f    (for 'Finish'))", nullptr},
          {R"(\nRules for use:)", nullptr},
          {"      - Must have the correct numbers of %s", "exogenous and"},
          {"        endogenous variables.", nullptr}}},
        {"a",
         {{R"(\nTo abort an attempt at specifying a closure.\n%s)", "\x02" "43"},
          {R"(\nCommand: a    (for 'Abort'))", nullptr},
          {R"(\n(Note that if you abort you will lose any %s)", "changes you have"},
          {"made, and you will have to start again from Step 1.)", nullptr}}},
        {"save",
         {{R"(\nTo save a closure.\n%s)", "\x02" "17"},
          {"Command: save  (for 'SAVE a closure')", nullptr},
          {R"(\nPrompted for:  The name of the file to be saved.)", nullptr},
          {R"(\nRules for use:)", nullptr},
          {R"(      - Must have the correct numbers of exogenous and\n%s)", "        endogenous variables."}}},
        {"?", {}},
    };
    return help;
}

// Shown when "?" comes without a list. It is kept apart from the detailed help, so a new command
// needs an entry in both tables as well as in kCommands.
constexpr HelpLine kGeneralHelp[] = {
    {R"(\nThe commands are:\n\n%s)", "COMMAND           MEANING"},
    {"sx  <list>        Set eXogenous   all %s", "components of all variables in the list."},
    {"sn  <list>        Set eNdogenous  all %s", "components of all variables in the list."},
    {"sxs <list>        Set eXogenous  Some %s", "components of the variables in the list."},
    {"sns <list>        Set eNdogenous Some %s", "components of the variables in the list."},
    {"sw <v1> <v2>      SWap v1 and v2 %s", "(two variables)."},
    {"wx                Which components of all %s", "variables are eXogenous?"},
    {"wn                Which components of all %s", "variables are eNdogenous?"},
    {"wx <list>         Which components of the %s", "listed variables are eXogenous?"},
    {"wn <list>         Which components of the %s", "listed variables are eNdogenous?"},
    {"save              SAVE the current closure.", nullptr},
    {"?                 Help.", nullptr},
    {"?  <list>         Detailed help for the %s", "specified commands."},
    {"f                 Finish.", nullptr},
    {"a                 Abort (Give up this attempt %s", "to specify closure)."},
};

void helpLine(const HelpLine& h, ErrMsg& err)
{
    std::string text = h.text == nullptr ? std::string(" ") : std::string(h.text);
    // The marker character is dropped and the rest read as a number: "\x02" followed by "45"
    // becomes 45 dashes. A marker without digits after it would make std::stoi throw.
    if (!text.empty() && text[0] == '\x02') text = dashes(std::stoi(text.substr(1)));
    services::zvto1(h.f1, text, 0, err);
}

// The command a word names: its first four characters, any case; a word
// beginning with "?" is "?".  Empty when it names none.
std::string commandOf(std::string_view word)
{
    // Tested before the cut to four characters, so "?sx" counts as "?" and the caller can read the
    // letters after the mark as the first word of the list.
    if (!word.empty() && word[0] == '?') return "?";
    // Only the first four characters are compared, but they must match in full: "SAVED" becomes
    // "save" and is accepted, while "abort" becomes "abor" and names no command.
    const std::string key = lowered(word.substr(0, 4));
    for (const char* c : kCommands)
        if (key == c) return key;
    return {};
}

}  // namespace

void enhlp(std::string_view line, int position, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENHLP"};
    int pos = position;
    std::string_view word = nextWord(line, pos, err);
    if (kTrace.failed(err)) return;
    // Only a missing first word brings the general list. In the loop below an empty word simply
    // means that the list has ended.
    if (word.empty()) {
        for (const HelpLine& h : kGeneralHelp) {
            helpLine(h, err);
            if (kTrace.failed(err)) return;
        }
        return;
    }
    while (!word.empty()) {
        // Words go through the same commandOf as typed commands, so case and length are treated
        // alike. An unknown word gives an empty string, which equals no table entry and leaves
        // help null; the message then shows the word as typed, and the remaining words are still
        // answered.
        const std::string command = commandOf(word);
        const CommandHelp* help = nullptr;
        for (const CommandHelp& c : commandHelp())
            if (command == c.command) help = &c;
        if (help == nullptr) {
            services::zvto1(R"(\n There is no command called '%t'.)", word, 0, err);
            if (kTrace.failed(err)) return;
        } else {
            for (const HelpLine& h : help->lines) {
                helpLine(h, err);
                if (kTrace.failed(err)) return;
            }
        }
        word = nextWord(line, pos, err);
        if (kTrace.failed(err)) return;
    }
}

// Gives all components of one variable the same letter. Map and counts change together here, so
// that the counts keep agreeing with the letters. offset is the number of map places before the
// variable's first component, and is used directly as an index from 0.
void enchv(char letter, bool report, std::string_view name, std::int32_t ncp, std::int64_t offset, std::span<char> map,
           std::int32_t& exo, std::int32_t& endo, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENCHV"};
    if (letter != 'x' && letter != 'n') return kTrace.internal("E-invalid value for variable COMP.", err);
    const auto range = map.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(std::max(0, ncp)));
    // True for an empty range as well, so a variable with no components is told that all 0 were
    // already set. This message appears even when report is false, and the counts are left as they
    // are.
    if (std::all_of(range.begin(), range.end(), [&](char c) { return c == letter; })) {
        say(R"(\n All %i component(s) of variable '%t')", " were already %t.", name, statusWord(letter), ncp, err);
        if (kTrace.failed(err)) return;
        return;
    }
    std::fill(range.begin(), range.end(), letter);
    // The counts can be set outright, without adding up, because the whole range now carries one
    // letter.
    exo = letter == 'x' ? ncp : 0;
    endo = letter == 'x' ? 0 : ncp;
    if (!report) return;
    say(R"(\n All %i component(s) of variable '%t')", " set %t.", name, statusWord(letter), ncp, err);
    if (kTrace.failed(err)) return;
}

// Exchanges the states of two variables, which is allowed only when they have equal component
// counts and one is wholly exogenous, the other wholly endogenous. All the tests come before the
// first change, so a refused swap leaves map and counts untouched.
void enswp(std::string_view line, int position, const ChoiceModel& m, std::span<const std::int32_t> offsets,
           ClosureLists& closure, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENSWP"};
    const auto noChange = [&]() {
        services::zvto("(No change made.)", err);
        if (kTrace.failed(err)) return;
    };
    int pos = position;
    const std::string_view first = nextWord(line, pos, err);
    if (kTrace.failed(err)) return;
    if (first.empty()) {
        services::zvto(R"(\nNo variables specified.)", err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    const std::int32_t v1 = findVariable(m, first, err);
    if (kTrace.failed(err)) return;
    // Does not return yet: the second name is still read and looked up, so one command can report
    // both unknown names. The return for this case comes after the second lookup.
    if (v1 == 0) {
        services::zvto1(R"(\nThere is no variable called '%t'.)", first, 0, err);
        if (kTrace.failed(err)) return;
    }
    const std::string_view second = nextWord(line, pos, err);
    if (kTrace.failed(err)) return;
    if (second.empty()) {
        services::zvto(R"(\nOnly one variable specified.)", err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    const std::int32_t v2 = findVariable(m, second, err);
    if (kTrace.failed(err)) return;
    if (v2 == 0) {
        services::zvto1(R"(\nThere is no variable called '%t'.)", second, 0, err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    if (v1 == 0) return noChange();
    const std::int32_t n1 = m.components[at(v1)], n2 = m.components[at(v2)];
    if (n1 != n2) {
        say(R"(\n'%t' does not have the same )", "number of components as '%t'.", nameOf(m, v1), nameOf(m, v2), 0,
            err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    // A count of 0 or of all components means the variable is uniform; anything between is a
    // mixture. For 3 components, 0 and 3 pass while 1 and 2 are refused. This is what lets one
    // letter per variable stand for its whole state below.
    for (std::int32_t v : {v1, v2}) {
        const std::int32_t x = closure.exo[at(v)];
        if (x == 0 || x == m.components[at(v)]) continue;
        services::zvto1(R"(\nComponents of '%t' are a mixture of exogenous/endogenous.)", nameOf(m, v), 0, err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    // With no components the exogenous count 0 also equals the total, so n > 0 is needed to keep
    // such a variable from counting as exogenous. Two empty variables then compare equal and are
    // turned away, as is a variable swapped with itself, and the map reads below always find a
    // first component.
    const bool exo1 = n1 > 0 && closure.exo[at(v1)] == n1;
    const bool exo2 = n2 > 0 && closure.exo[at(v2)] == n2;
    if (exo1 == exo2) {
        services::zvto(exo1 ? R"(\nBoth variables are all exogenous.)" : R"(\nBoth variables are all endogenous.)", err);
        if (kTrace.failed(err)) return;
        return noChange();
    }
    // Both letters are read before either range is overwritten, so each variable receives the
    // other's earlier state. With v1 at "xxx" and v2 at "nnn", l1 is 'x' and l2 is 'n', and the
    // two calls leave "nnn" and "xxx".
    const char l1 = closure.map[at(offsets[at(v1)] + 1)];
    const char l2 = closure.map[at(offsets[at(v2)] + 1)];
    enchv(l2, true, nameOf(m, v1), n1, offsets[at(v1)], closure.map, closure.exo[at(v1)], closure.endo[at(v1)], err);
    if (kTrace.failed(err)) return;
    enchv(l1, true, nameOf(m, v2), n2, offsets[at(v2)], closure.map, closure.exo[at(v2)], closure.endo[at(v2)], err);
    if (kTrace.failed(err)) return;
}

// Tells which components of one variable carry the letter. A first pass counts them, so that the
// wholly uniform cases need one line and no room in work; only a mixture is listed by number.
void endec(char letter, std::string_view name, std::span<const char> map, std::int32_t ncp, std::int64_t offset,
           std::span<std::int32_t> work, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENDEC"};
    std::int32_t count = 0;
    for (std::int32_t k = 1; k <= ncp; ++k)
        if (map[at(offset + k)] == letter) ++count;
    // A variable without components also ends here, with the "None" wording, since its count is 0.
    if (count == 0 || count == ncp) {
        say(count == 0 ? " None of the %i component(s) of '%t' are %t." : " All of the %i component(s) of '%t' are %t.",
            R"(\x)", name, statusWord(letter), ncp, err);
        if (kTrace.failed(err)) return;
        return;
    }
    // The count is checked against the room in work before any number is written there. The size
    // is capped at INT32_MAX first, so that narrowing it cannot give a negative or smaller room.
    services::incpar(count, static_cast<std::int32_t>(std::min<std::size_t>(work.size(), INT32_MAX)), "MMCOMP", err);
    if (kTrace.failed(err)) return;
    // The numbers kept count from 1 within the variable, not within the map: with letters x, n, x
    // at any offset and letter 'x', work holds 1, 3 and n is 2.
    std::int32_t n = 0;
    for (std::int32_t k = 1; k <= ncp; ++k)
        if (map[at(offset + k)] == letter) work[static_cast<std::size_t>(n++)] = k;
    say("The following component(s) of '%t' are %t.", R"(\x)", name, statusWord(letter), 0, err);
    if (kTrace.failed(err)) return;
    prcmp(0, work, n, 0, 78, err);
    if (kTrace.failed(err)) return;
}

// Shows the components with the given letter for the variables listed, or for all variables when
// the list is empty. It changes neither map nor counts, but overwrites work for each mixed
// variable.
void enwxn(char letter, std::string_view line, int position, const ChoiceModel& m,
           std::span<const std::int32_t> offsets, const ClosureLists& closure, std::span<std::int32_t> work,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENWXN"};
    if (letter != 'x' && letter != 'n') return kTrace.unexpected("LETTER: ", std::string_view(&letter, 1), err);
    int pos = position;
    std::string_view word = nextWord(line, pos, err);
    if (kTrace.failed(err)) return;
    if (word.empty()) {
        for (std::int32_t v = 1; v <= m.count; ++v) {
            endec(letter, nameOf(m, v), closure.map, m.components[at(v)], offsets[at(v)], work, err);
            if (kTrace.failed(err)) return;
        }
        return;
    }
    // Asked for only when there is a list, since showing all variables looks up no names that
    // could be wrong.
    int recovery = 0;
    services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    while (!word.empty()) {
        const std::int32_t v = findVariable(m, word, err);
        if (kTrace.failed(err)) return;
        if (v == 0) {
            services::zvto1(R"(\nThere is no variable called '%t'.)", word, 0, err);
            if (kTrace.failed(err)) return;
            // Outside recovery mode the first unknown name ends the run of this command with an
            // error; in recovery mode the remaining names are still shown.
            if (recovery == 0) return kTrace.fail("E - Error in non-recovery mode", err);
        } else {
            endec(letter, nameOf(m, v), closure.map, m.components[at(v)], offsets[at(v)], work, err);
            if (kTrace.failed(err)) return;
        }
        word = nextWord(line, pos, err);
        if (kTrace.failed(err)) return;
    }
}

// The command loop. It returns without error in two ways: after "f" with usable true and the lists
// rebuilt, or after an abort with usable false and the saved counts and lists put back. An error
// return restores nothing, so err must be looked at before usable.
void enmod(const ClosureEditor& ed, ClosureLists& cl, bool& usable, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENMOD"};
    const ChoiceModel& m = *ed.model;
    usable = false;
    // 1. The modification begun.
    services::zvto("(Starting modifying your current closure.)", err);
    if (kTrace.failed(err)) return;
    int recovery = 0;
    services::zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    // Total number of components over all variables, summed in 64 bits because the single counts
    // are 32-bit and their sum may not fit.
    std::int64_t ncol = 0;
    for (std::int32_t v = 1; v <= m.count; ++v) ncol += m.components[at(v)];
    // An abort gives the closure back as it came in.
    std::vector<std::int32_t> exo0, endo0, exList0, endList0;
    // A negative length is taken as an empty list, both for these copies and for the span handed
    // to ssltc.
    if (!services::tryAllocate(exo0, m.count, 0) || !services::tryAllocate(endo0, m.count, 0) ||
        !services::tryAllocate(exList0, std::max(0, cl.exLength), 0) ||
        !services::tryAllocate(endList0, std::max(0, cl.endLength), 0))
        return kTrace.noMemory(err);
    // The copies must be taken before the steps below, because the endogenous counts are already
    // recomputed before the first command is read.
    std::copy_n(cl.exo.begin(), m.count, exo0.begin());
    std::copy_n(cl.endo.begin(), m.count, endo0.begin());
    std::copy_n(cl.exList.begin(), exList0.size(), exList0.begin());
    std::copy_n(cl.endList.begin(), endList0.size(), endList0.begin());
    const std::int32_t exLength0 = cl.exLength, endLength0 = cl.endLength;

    // Turns the incoming exogenous counts and list into the letter map that all commands work on,
    // with 'x' for listed components and 'n' for the others.
    ssltc('x', 'n', cl.exo, std::span<const std::int32_t>(cl.exList).first(static_cast<std::size_t>(std::max(0, cl.exLength))),
          m.components, ncol, m.count, cl.map, 1, err);
    if (kTrace.failed(err)) return;
    // Endogenous counts are derived, not taken from the caller, so that for each variable the two
    // counts add up to its components from the start.
    for (std::int32_t v = 1; v <= m.count; ++v) cl.endo[at(v)] = m.components[at(v)] - cl.exo[at(v)];

    // The way back from the map to the two lists and their lengths. Commands change only map and
    // counts, so between commands cl.exList and cl.endList may be out of date; this must run
    // before they are stored or handed back. The second call is skipped after an error in the
    // first, and the result is false if either failed.
    const auto toLists = [&]() -> bool {
        ssctl('x', 1, cl.map, m.count, m.components, 0, cl.exo, "MMLIST", 0, cl.exList, cl.exLength, err);
        if (!err.isError())
            ssctl('n', 1, cl.map, m.count, m.components, 0, cl.endo, "MMLIST", 0, cl.endList, cl.endLength, err);
        return !kTrace.failed(err);
    };
    // True means that err has been set and enmod must return at once. Called after a message to
    // the user, it turns a mistake that could be corrected in a dialogue into a failure when there
    // is no recovery.
    const auto refusedOutsideRecovery = [&]() -> bool {
        if (recovery != 0) return false;
        kTrace.fail("E - Error in non-recovery mode", err);
        return true;
    };

    // Describes for chasl what may be chosen and where the result goes. Candidates and chosen
    // components share cl.map, so choices change the closure in place. The parts that depend on
    // the command, s2, finalLetter and chosenCounts, are set anew before each call.
    ChoiceSpace space;
    space.model = &m;
    space.s1 = " ";
    space.candidateMap = cl.map;
    space.chosenMap = cl.map;
    space.candidateCounts = m.components;
    space.offsets = ed.offsets;
    // The same scratch array that endec fills; nothing in it is kept from one command to the next.
    space.numbers = ed.work;
    space.numbersStart = 0;
    space.numbersName = "MMCOMP";
    space.candidatesOnly = false;
    // Differs from both 'x' and 'n', so a component bearing it cannot be confused with one already
    // decided.
    space.tempLetter = 't';

    // 2. The next command read.
    while (true) {
        // Run before every prompt, so that usable reflects the closure as the last command left
        // it. "save" and "f" rely on that value and make no test of their own.
        ensum(ncol, ed.rows, m.count, cl.exo, usable, err);
        if (kTrace.failed(err)) return;
        services::zvto(R"(\n > Next command (or ? for help)\n)", err);
        if (kTrace.failed(err)) return;
        // A fresh blank line for each round; word below is a view into it and ends with the round.
        std::string line(80, ' ');
        command::zvincs(line, err);
        if (kTrace.failed(err)) return;
        int pos = 1;
        int found = 0, first = 0, last = 0;
        services::zvgnwl(line, pos, found, first, last, err);
        if (kTrace.failed(err)) return;
        // A blank line is no mistake: the summary and prompt come again, whatever the recovery
        // mode.
        if (found == 0) continue;
        const std::string_view word = std::string_view(line).substr(at(first), static_cast<std::size_t>(last - first + 1));
        const std::string command = commandOf(word);
        // After "?" the list may follow without a space, so reading goes on right behind the mark:
        // for "?sx" in places 1 to 3, rest is 2 and the first word is "sx". Other commands
        // continue behind the whole word.
        const int rest = command == "?" ? first + 1 : last + 1;
        if (command.empty()) {
            services::zvto(R"(\nThis is not one of the expected commands.)", err);
            if (kTrace.failed(err)) return;
            if (refusedOutsideRecovery()) return;
            services::zvto("(Enter '?' for a list of legal commands)", err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // 3. The swap or choice of exogenous or endogenous components.
        if (command == "sx" || command == "sxs" || command == "sn" || command == "sns") {
            // The second letter gives the target state and the length tells all from some: "sxs"
            // has three letters and passes 's', "sx" passes 'a'.
            const bool exogenous = command[1] == 'x';
            space.s2 = exogenous ? "exogenous" : "endogenous";
            space.finalLetter = exogenous ? 'x' : 'n';
            space.chosenCounts = exogenous ? cl.exo : cl.endo;
            chasl(line, rest, space, command.size() == 3 ? 's' : 'a', err);
            if (kTrace.failed(err)) return;
            // chasl is given the counts of one side only. The other side is derived here for every
            // variable: with 5 components and 2 now exogenous, endo becomes 3. Without this step
            // the two counts would drift apart and later swaps and lists would work from wrong
            // numbers.
            for (std::int32_t v = 1; v <= m.count; ++v) {
                const std::int32_t n = m.components[at(v)];
                if (exogenous) cl.endo[at(v)] = n - cl.exo[at(v)];
                else cl.exo[at(v)] = n - cl.endo[at(v)];
            }
            continue;
        }
        // 4. The swap of components and the lists of exogenous or endogenous ones.
        if (command == "sw") {
            enswp(line, rest, m, ed.offsets, cl, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (command == "wx" || command == "wn") {
            // The second letter of "wx" or "wn" is itself the map letter to look for.
            enwxn(command[1], line, rest, m, ed.offsets, cl, ed.work, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        if (command == "?") {
            enhlp(line, rest, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // 5. The closure saved.
        if (command == "save") {
            if (!usable) {
                services::zvto("(Your current closure cannot be used,", err);
                if (!err.isError()) services::zvto(" and will NOT be saved to an Environment file.)", err);
                if (kTrace.failed(err)) return;
                if (refusedOutsideRecovery()) return;
                continue;
            }
            services::zvto1(R"(\nENVIRONMENT FILE TO BE SAVED\n%s)", dashes(28), 0, err);
            if (kTrace.failed(err)) return;
            std::string suffix(4, ' ');
            int suffixLength = 0;
            services::zvsuf("env", suffix, suffixLength, err);
            if (kTrace.failed(err)) return;
            std::string full(services::kMaxFileName, ' ');
            int opened = 0;
            {
                // Written under a temporary name, given its own when complete.
                const services::StageCreations staged;
                services::opapps(ed.unit, "new", "unformatted", suffix, full, opened, err);
            }
            if (kTrace.failed(err)) return;
            // No file was opened, so there is nothing to discard; editing goes on with the closure
            // unchanged.
            if (opened == 0) {
                services::zvto("(Current closure NOT saved to an Environment file.)", err);
                if (kTrace.failed(err)) return;
                continue;
            }
            // Must come before stored is built, which takes the lengths and the leading parts of
            // the lists from cl. The file is already open by now, so a failure has to discard it;
            // toLists has already passed the error through kTrace.
            if (!toLists()) {
                services::discardIncompleteOutput(ed.unit);
                return;
            }
            // The whole file: its write type first, so that a file written
            // "ha" reads back as one.
            const StoredClosure stored{ed.modelName,
                                       ed.version,
                                       ed.identifier,
                                       m.count,
                                       m.names,
                                       m.components,
                                       cl.exo,
                                       cl.endo,
                                       cl.exLength,
                                       std::span<const std::int32_t>(cl.exList).first(static_cast<std::size_t>(cl.exLength)),
                                       cl.endLength,
                                       std::span<const std::int32_t>(cl.endList).first(static_cast<std::size_t>(cl.endLength))};
            writeEnvironment(ed.unit, false, ed.creationText, stored, err);
            if (err.isError()) {
                // A half-written file is not left behind.
                services::discardIncompleteOutput(ed.unit);
                kTrace.trace();
                return;
            }
            // The success message waits for the close, since errors can still turn up there.
            services::closeWrittenOutput(ed.unit, err);
            if (kTrace.failed(err)) return;
            services::zvto("(Environment saved.)", err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // 6. The end of the modification.
        if (command == "f") {
            // The only exit that leaves usable true. The lists are rebuilt first, because the
            // caller would otherwise receive those from before the editing.
            if (usable) {
                if (!toLists()) return;
                services::zvto("(Finished specifying closure.)", err);
                if (kTrace.failed(err)) return;
                return;
            }
            services::zvto("(Because your current closure is invalid,", err);
            if (!err.isError()) services::zvto("you must use the 'a' command to finish closure selection.)", err);
            if (kTrace.failed(err)) return;
            if (refusedOutsideRecovery()) return;
            continue;
        }
        // 7. "a"
        services::zvto1(R"(\nWARNING - If you abort you will %s)", "have lost all the changes you made", 0, err);
        if (!err.isError()) services::zvto1("and will have to specify the %s", "closure from the start.", 0, err);
        if (kTrace.failed(err)) return;
        // Outside recovery mode nothing is asked and the abort goes ahead.
        bool abort = true;
        if (recovery != 0) {
            services::zvto(R"(\nDo you still wish to abort?  [Y/n])", err);
            if (kTrace.failed(err)) return;
            std::string answer(1, ' ');
            command::ansck(answer, " yn", err);
            if (kTrace.failed(err)) return;
            // Only 'n' keeps the session going; a blank answer counts as yes, in line with the
            // capital Y in the prompt.
            abort = answer[0] != 'n';
        } else {
            services::zvto("(Aborting in non-recovery mode)", err);
            if (kTrace.failed(err)) return;
        }
        if (abort) {
            // Needed because ensum may have set usable to true for the closure now being given up.
            usable = false;
            // Counts, lists and lengths go back together, as they describe one closure. The map
            // has no saved copy and keeps the edited letters; a new call of enmod fills it again
            // from the counts and list.
            std::copy(exo0.begin(), exo0.end(), cl.exo.begin());
            std::copy(endo0.begin(), endo0.end(), cl.endo.begin());
            std::copy(exList0.begin(), exList0.end(), cl.exList.begin());
            std::copy(endList0.begin(), endList0.end(), cl.endList.begin());
            cl.exLength = exLength0;
            cl.endLength = endLength0;
            services::zvto("(Giving up attempt to specify closure.)", err);
            if (kTrace.failed(err)) return;
            return;
        }
        services::zvto(R"(\n(Continuing to modify your current closure.))", err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace closure
