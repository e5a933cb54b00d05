/*
 * Turns the closure statements of a Command file into one letter per component, 'x' for exogenous,
 * 'n' for endogenous and 'u' for not yet specified, and from these into the exogenous and
 * endogenous lists. enincf collects the statements and hands them in file order to a
 * StatementRunner, which parses them word by word and changes the shared map and the per-variable
 * counts in ClosureLists. Swaps go through encksw, which tests both sides in full before enchvc
 * alters a letter. The map is the working form: the lists are derived from it at the end, once no
 * component is left unspecified. Order matters, because a swap judges the letters that the
 * statements before it have set.
 */
#include "closure/closurestatements.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "closure/choose.hpp"
#include "closure/componentlist.hpp"
#include "closure/numberlist.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "harray/checkedread.hpp"
#include "harray/textarrays.hpp"
#include "harray/textheader.hpp"
#include "harray/typedio.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

// Variables, components and columns are numbered from 1 here, while the containers count from 0. A
// zero must never reach this function: 0 - 1 would become a huge unsigned index, which is why a
// variable number of 0 ("not found") is tested before use.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The three format pieces make up one message; %t takes the texts and %i the integers in the order
// given. Callers fill an unused format piece with \x and an unused text with a blank.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::string_view t3, std::int32_t i1, std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, t3, i1, i2, 0.0f, 0.0f, err);
}

// A variable among the condensed names, and among the levels names when
// they are allowed; 0 when it is none of them.
std::int32_t findVariable(const CondensedSystem& system, std::string_view name, bool levelsAllowed, ErrMsg& err)
{
    // The condensed names are searched first, so a name present in both lists gives the condensed
    // match. On an error the result may be 0 or a number, so callers must test err before they
    // trust it.
    std::int32_t found = 0, v = 0;
    services::gicfd(trimmedView(name), system.count, system.names, 1, system.count, found, v, err);
    if (err.isError() || found != 0) return found != 0 ? v : 0;
    if (levelsAllowed) {
        services::gicfd(trimmedView(name), system.count, system.levels, 1, system.count, found, v, err);
        if (found != 0) return v;
    }
    return 0;
}

std::string_view nameOf(const CondensedSystem& system, std::int32_t v)
{
    return trimmedView(std::string_view(system.names[at(v)]).substr(0, 15));
}

}  // namespace

// A negative count means the whole variable, with components 1 to ncp and the list left unread;
// otherwise the entries after `start` are used. The counters move by one per entry without a look
// at the old letter, so they stay right only when each entry names a component that currently
// holds the opposite letter. With offset 10 and component 3, the letter written is that of column
// 13, at index 12 of the map.
void enchvc(char letter, std::int32_t start, std::span<const std::int32_t> list, std::int32_t count,
            std::int32_t ncp, std::int64_t offset, std::span<char> map, std::int32_t& exo, std::int32_t& endo)
{
    const std::int32_t n = count < 0 ? ncp : count;
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t c = count < 0 ? j : list[at(start + j)];
        map[at(offset + c)] = letter;
        if (letter == 'x') {
            ++exo;
            --endo;
        } else {
            --exo;
            ++endo;
        }
    }
}

// Exchanges the status of equally many components on two sides. The left side must be of one type
// throughout and the right side of the opposite type; a refusal explains itself and sets err. Map
// and counts are changed only in the two enchvc calls near the end, so a refused swap leaves the
// closure as it was.
void encksw(const CondensedSystem& system, bool levelsAllowed, const SwapSide& left, const SwapSide& right,
            ClosureLists& closure, std::int32_t statement, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENCKSW"};
    int commandFile = 0;
    services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    if (commandFile == 0) return kTrace.internal("E-Expect Command file", err);
    const std::string_view lname = trimmedView(left.name);
    const std::string_view rname = trimmedView(right.name);

    // Every refusal shows the statement first and ends the same way.
    const auto show = [&]() -> bool {
        command::cmsep("sm", statement, command::zvcm().cmen(statement), err);
        return !kTrace.failed(err);
    };
    // A failure already recorded, for instance while the explanation was being written, is kept
    // and not replaced by this general one.
    const auto refused = [&]() {
        if (!err.isError()) kTrace.fail("E-Swap failed", err);
    };

    std::array<std::int32_t, 2> v{};
    for (int s = 0; s < 2; ++s) {
        const std::string_view name = s == 0 ? lname : rname;
        v[static_cast<std::size_t>(s)] = findVariable(system, name, levelsAllowed, err);
        if (kTrace.failed(err)) return;
        if (v[static_cast<std::size_t>(s)] == 0) {
            if (!show()) return;
            services::zvto1(R"(\n There is no variable called '%t'.)", name, 0, err);
            if (kTrace.failed(err)) return;
            return refused();
        }
    }
    // Both numbers are at least 1 from here on, since the loop above returns when a name is not
    // found.
    const std::int32_t lv = v[0], rv = v[1];
    const std::int32_t lncp = system.components[at(lv)], rncp = system.components[at(rv)];
    // A side without numbers has count -1 and stands for the whole variable. The counts are made
    // explicit here so that a whole variable of 6 components can be compared with a list of 6
    // numbers.
    const std::int32_t lcount = left.count < 0 ? lncp : left.count;
    const std::int32_t rcount = right.count < 0 ? rncp : right.count;
    const auto heading = [&]() -> bool {
        say(R"(\n Swap of components of variables '%t')", " and '%t' failed because:", R"(\x)", lname, rname, " ", 0,
            0, err);
        return !kTrace.failed(err);
    };
    // This test comes before the comparison of the two counts, so a list longer than its variable
    // is reported as such and not as a mismatch between the sides. A whole variable passes by
    // construction, its count being its number of components.
    for (int s = 0; s < 2; ++s) {
        const std::int32_t count = s == 0 ? lcount : rcount;
        const std::int32_t ncp = s == 0 ? lncp : rncp;
        const std::string_view name = s == 0 ? lname : rname;
        if (count <= ncp) continue;
        if (!show() || !heading()) return;
        say(" The number of swap components (%i) of '%t' is greater than", R"(\x)", R"(\x)", name, " ", " ", count, 0,
            err);
        if (kTrace.failed(err)) return;
        say(" the total number of components of '%t', (%i).", R"(\x)", R"(\x)", name, " ", " ", ncp, 0, err);
        if (kTrace.failed(err)) return;
        return refused();
    }
    if (lcount != rcount) {
        if (!show()) return;
        say(R"(\n Number of components to be swapped between '%t')", R"(\n  and '%t' not compatible.)", R"(\x)",
            lname, rname, " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        say(" This is because the number of swap components (%i) of %s", R"(\x)", R"(\x)", " on the left hand side",
            " ", " ", lcount, 0, err);
        if (kTrace.failed(err)) return;
        say(" is not equal to the number (%i) on the right hand side.", R"(\x)", R"(\x)", " ", " ", " ", rcount, 0,
            err);
        if (kTrace.failed(err)) return;
        return refused();
    }
    // Swapping nothing is a success, not an error. The early return is also needed because the
    // code below takes the first component of the left side, which does not exist here.
    if (lcount == 0) {
        say(" (Swapped %i component(s) of '%t' and '%t'.)", R"(\x)", R"(\x)", nameOf(system, lv), nameOf(system, rv),
            " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        return;
    }

    // Gives the j-th component of a side, counted from 1: j itself for a whole variable, otherwise
    // the j-th entry after side.start in the list.
    const auto component = [](const SwapSide& side, std::int32_t j) {
        return side.count < 0 ? j : side.list[at(side.start + j)];
    };
    // The component number must already be known to lie in the variable's range. A larger one
    // would read the letter of a column belonging to another variable, or run past the map.
    const auto letterAt = [&](std::int32_t var, std::int32_t c) {
        return closure.map[at(system.columnsBefore[at(var)] + c)];
    };
    // The buffer is given its full width first, for zvcta2 to write the component's text into, and
    // is then cut to the length reported. A negative length is treated as 0.
    const auto text = [&](std::int32_t var, std::int32_t c, std::string& out) -> bool {
        out.assign(128, ' ');
        std::int32_t length = 0;
        zvcta2(var, c, system.objects(), system.sets, ",", true, out, length, err);
        out.resize(static_cast<std::size_t>(std::max(0, length)));
        return !kTrace.failed(err);
    };
    const auto statusWord = [](char letter) { return letter == 'x' ? "exogenous" : "endogenous"; };
    // Range checks of a listed side.
    const auto inRange = [&](const SwapSide& side, std::int32_t var, std::int32_t ncp, std::string_view name) -> bool {
        if (side.count < 0) return true;
        for (std::int32_t j = 1; j <= side.count; ++j) {
            const std::int32_t c = component(side, j);
            if (c >= 1 && c <= ncp) continue;
            if (!show() || !heading()) return false;
            say(" Component %i is not in range of valid components for %t.", R"(\x)", R"(\x)", name, " ", " ", c, 0,
                err);
            if (!kTrace.failed(err)) refused();
            return false;
        }
        (void)var;
        return true;
    };
    // Explains a component that is neither 'x' nor 'n' and returns false on each path, so callers
    // simply stop after it. The error is always set by then, either by the refusal or by a failure
    // while writing.
    const auto unspecified = [&](std::int32_t var, std::int32_t c, std::string_view side) -> bool {
        std::string t;
        if (!show() || !text(var, c, t)) return false;
        say(R"(\n %t [this is component number %i] on the %t of the swap)",
            R"(\n  statement has not been specified as exogenous or %t.)", R"(\x)", t, side, "endogenous", c, 0, err);
        if (kTrace.failed(err)) return false;
        say("  [Remember that the order of exog/endog/swap statements", " is important.]", R"(\x)", " ", " ", " ", 0, 0,
            err);
        if (kTrace.failed(err)) return false;
        manref::manreftt("zkd3.5.2.4", "[See section 5.2.4 of ZKD-3]", err);
        if (!kTrace.failed(err)) refused();
        return false;
    };

    // The range check has to precede the first letterAt, because the component numbers index the
    // map. The right side follows the same order further down.
    if (!inRange(left, lv, lncp, lname)) return;
    const std::int32_t first = component(left, 1);
    // The first left component sets the type expected of the others. It is not yet known to be 'x'
    // or 'n', but the loop's first round examines this same letter and refuses anything else, so L
    // is one of the two once the loop has ended.
    const char L = letterAt(lv, first);
    for (std::int32_t j = 1; j <= lcount; ++j) {
        const std::int32_t c = component(left, j);
        const char letter = letterAt(lv, c);
        if (letter != 'x' && letter != 'n') {
            unspecified(lv, c, "LHS");
            return;
        }
        if (letter == L) continue;
        std::string t1, t2;
        if (!show() || !text(lv, first, t1) || !text(lv, c, t2)) return;
        say(R"(\n %t [this is component number %i] and)", R"(\n  %t [this is component number %i] on the %t side of the swap)",
            R"(\n  statement are of different exogenous/endogenous types.)", t1, t2, "LHS", first, c, err);
        if (kTrace.failed(err)) return;
        say("   [First is %t while the second is %t.]", R"(\x)", R"(\x)", statusWord(L), statusWord(letter), " ", 0, 0,
            err);
        if (kTrace.failed(err)) return;
        return refused();
    }
    // The letter the left side will receive, which is also the letter each right component must
    // hold now. If the left side is exogenous, L is 'x', fresh is 'n', and the right side has to
    // be endogenous throughout.
    const char fresh = L == 'x' ? 'n' : 'x';
    if (!inRange(right, rv, rncp, rname)) return;
    for (std::int32_t j = 1; j <= rcount; ++j) {
        const std::int32_t c = component(right, j);
        const char letter = letterAt(rv, c);
        if (letter != 'x' && letter != 'n') {
            unspecified(rv, c, "RHS");
            return;
        }
        if (letter == fresh) continue;
        std::string t;
        if (!show() || !text(rv, c, t)) return;
        say(R"(\n %t [this is component number %i] on the RHS side of the)",
            R"(\n  swap statement is of the SAME exogenous/endogenous %t)",
            R"(\n  components on the LHS of the swap statement, namely %t.)", t, "type as all", statusWord(L), c, 0,
            err);
        if (kTrace.failed(err)) return;
        say("  [Those on RHS should be of opposite type from those on LHS.]", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
            err);
        if (kTrace.failed(err)) return;
        return refused();
    }
    // The two calls balance because both sides have the same count. Swapping 3 exogenous
    // components on the left takes 3 from exo and adds 3 to endo for the left variable, and does
    // the reverse for the right one, so the total number of exogenous components does not change.
    // This also holds when both sides name the same variable.
    enchvc(fresh, left.start, left.list, left.count, lncp, system.columnsBefore[at(lv)], closure.map,
           closure.exo[at(lv)], closure.endo[at(lv)]);
    enchvc(L, right.start, right.list, right.count, rncp, system.columnsBefore[at(rv)], closure.map,
           closure.exo[at(rv)], closure.endo[at(rv)]);
    say(" (Swapped %i component(s) of '%t' and '%t'.)", R"(\x)", R"(\x)", nameOf(system, lv), nameOf(system, rv), " ",
        lcount, 0, err);
    if (kTrace.failed(err)) return;
}

namespace {

// Shared by the helpers and the runner below, so their failures are reported under the one routine
// name.
constexpr RoutineTrace kEnincf{"ENINCF"};

// The statement's words, one after another from a statement position.
class Words {
public:
    explicit Words(std::int32_t statement) : statement_(statement) {}
    // The next word (up to `width` characters); `at` its first character,
    // counted from 0 within the statement.
    std::string next(std::size_t width, std::int32_t& at, ErrMsg& err)
    {
        std::string word(width, ' ');
        std::int32_t end = 0;
        command::cmgnwc(word, statement_, position_, 0, end, err);
        if (err.isError()) return {};
        std::string w(trimmedView(word));
        // `end` is the position, counted from 1, just after the word. For "swap" at the start of a
        // statement, end is 5 and the first character is at 5 - 4 - 1 = 0.
        at = end - static_cast<std::int32_t>(w.size()) - 1;
        position_ = end;
        return w;
    }
    // Saving this and giving it back to setPosition is how the parser looks one word ahead and
    // then returns.
    std::int32_t position() const { return position_; }
    void setPosition(std::int32_t p) { position_ = p; }
    // The store position of a character counted from 0 within the statement.
    std::int32_t storePosition(std::int32_t p) const { return command::zvcm().start(statement_) + p; }

private:
    std::int32_t statement_;
    std::int32_t position_ = 1;
};

// An error in the comparison is dropped, and the result starts as false, so a comparison that sets
// nothing counts as "not equal".
bool lower(std::string_view a, std::string_view b)
{
    bool equal = false;
    ErrMsg ignore;
    services::icceq2(a, b, equal, ignore);
    return equal;
}

// One variable part of a statement into the work list: an
// argument list, a name with numbers, or a name alone (count -1).
struct VariablePart {
    std::string name = std::string(25, ' ');
    // -1 stands for the whole variable, and the work list then holds nothing for this part. Zero
    // or more is the number of component numbers placed in the work list.
    std::int32_t count = -1;
    bool valuesForm = false;
    std::int32_t wordAt = 0;
};

// Decides between the forms by looking at one word, and if need be a second. A '(' inside the
// first word means an argument list, "=" as the second word means the values form, and anything
// else is read again from its start as a name with optional numbers. On success, `words` stands
// after what was read, so the caller can go on from there.
bool readVariablePart(const CondensedSystem& system, Words& words, std::int32_t statement, std::int32_t capacity,
                       std::string_view capacityName, std::span<std::int32_t> work, bool valuesAllowed,
                       VariablePart& part, ErrMsg& err)
{
    const RoutineTrace& kTrace = kEnincf;
    const std::int32_t wordStart = words.position();
    std::int32_t at = 0;
    const std::string word = words.next(256, at, err);
    if (kTrace.failed(err)) return false;
    part.wordAt = at;
    const std::size_t open = word.find('(');
    if (open != std::string::npos) {
        if (open == 0) {
            command::cmsep("sm", statement, words.storePosition(at), err);
            if (kTrace.failed(err)) return false;
            say(R"(\n Variable name expected immediately before '('.)",
                R"(\n  (Check that you have not unintentionally left a \n%s\n%s)", R"(\x)",
                "   space between a variable name and its arguments", "   in the Command file.)", " ", 0, 0, err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-No variable name before '('", err);
            return false;
        }
        // The name is the part of the word before the bracket, at most 25 characters. The
        // arguments are scanned again from the word's own offset, since the word just read may
        // hold only the beginning of them; cmgas then gives back the position from which reading
        // continues.
        services::assign(part.name, std::string_view(word).substr(0, std::min<std::size_t>(open, 25)));
        std::int32_t position = at;
        ArgumentList args;
        cmgas(statement, position, system.setNames, true, kMaxArguments, args, err);
        if (kTrace.failed(err)) return false;
        words.setPosition(position);
        ComponentsFound found;
        clcmpa(part.name, args, system.sets, system.subsets, {system.objects(), true, system.levels}, capacity,
               capacityName, 0, work, found, err);
        if (kTrace.failed(err)) return false;
        if (!found.accepted) {
            kTrace.internal("E-CLCMPA error", err);
            return false;
        }
        part.count = found.count;
        return true;
    }
    // Looks at the word after the name. If it is "=", the words stay placed just after it, which
    // is where values() starts. If not, this extra word has been consumed too early, and the
    // reading below goes back to wordStart to undo that. Swap passes false, because there "="
    // separates its two sides.
    if (valuesAllowed) {
        std::int32_t afterAt = 0;
        const std::string after = words.next(256, afterAt, err);
        if (kTrace.failed(err)) return false;
        if (after == "=") {
            part.valuesForm = true;
            services::assign(part.name, word);
            return true;
        }
    }
    std::int32_t position = wordStart;
    NamedComponents named;
    cmgvcl(statement, position, {system.count, system.names, system.components, true, system.levels}, capacity,
           capacityName, work, named, err);
    if (kTrace.failed(err)) return false;
    words.setPosition(position);
    part.name = named.name;
    // Kind 'a' becomes -1, the mark for a whole variable; otherwise the numbers are in the work
    // list and this is how many there are.
    part.count = named.kind == 'a' ? -1 : named.count;
    return true;
}

// The "rest" statement, the choice through cai1v2, the values form.
class StatementRunner {
public:
    // The runner keeps references and views, not copies, so the system, the closure, the capacity
    // name and both work lists must outlive it. The work lists are overwritten by each part that
    // is read, so nothing may be kept in them from one part to the next.
    StatementRunner(const CondensedSystem& system, ClosureLists& closure, std::int32_t capacity,
                    std::string_view capacityName, std::span<std::int32_t> work1, std::span<std::int32_t> work2,
                    bool modify)
        : system_(system), closure_(closure), capacity_(capacity), capacityName_(capacityName), work1_(work1),
          work2_(work2), modify_(modify)
    {
    }

    // Gives the named status to components that still carry 'u' and leaves the others alone. Only
    // the count of the new letter grows, because a 'u' is counted in neither. For letters x u u n
    // u, "rest endogenous" gives x n n n n, and endo goes from 1 to 4.
    void rest(std::int32_t statement, ErrMsg& err)
    {
        std::string word(80, ' ');
        std::int32_t end = 0;
        command::cmgnwc(word, statement, 1, 1, end, err);
        if (kEnincf.failed(err)) return;
        // Three characters are enough to tell the two words apart, so they are matched on their
        // beginning only.
        const std::string_view w = std::string_view(word).substr(0, 3);
        char letter = ' ';
        if (lower(w, "exo")) letter = 'x';
        else if (lower(w, "end")) letter = 'n';
        else return kEnincf.internal("E-Unexpected word", err);
        for (std::int32_t v = 1; v <= system_.count; ++v)
            for (std::int32_t k = 1; k <= system_.components[at(v)]; ++k) {
                char& c = closure_.map[at(system_.columnsBefore[at(v)] + k)];
                if (c != 'u') continue;
                c = letter;
                ++(letter == 'x' ? closure_.exo : closure_.endo)[at(v)];
            }
    }

    // Reads "swap", a left part, "=", a right part and ";". The left list goes to work1_ and the
    // right one to work2_, since both must still be intact when encksw compares them. The closing
    // ";" is demanded before the swap is made, so a statement with extra words changes nothing.
    void swap(std::int32_t statement, ErrMsg& err)
    {
        Words words(statement);
        std::int32_t at = 0;
        words.next(80, at, err);   // "swap"
        if (kEnincf.failed(err)) return;
        VariablePart left, right;
        if (!readVariablePart(system_, words, statement, capacity_, capacityName_, work1_, false, left, err)) return;
        std::int32_t end = 0;
        command::cmexwd("=", words.position(), end, 0, statement, err);
        if (kEnincf.failed(err)) return;
        words.setPosition(end);
        if (!readVariablePart(system_, words, statement, capacity_, capacityName_, work2_, false, right, err)) return;
        command::cmexwd(";", words.position(), end, 0, statement, err);
        if (kEnincf.failed(err)) return;
        encksw(system_, true, {left.name, 0, work1_, left.count}, {right.name, 0, work2_, right.count}, closure_,
               statement, err);
        if (kEnincf.failed(err)) return;
    }

    // Handles "exogenous" and "endogenous" statements, which may name several variables. Each part
    // is applied as soon as it is read, because the next part reuses work1_. Parts before a faulty
    // one have therefore already changed the closure when the error is returned.
    void choose(std::int32_t statement, char letter, ErrMsg& err)
    {
        Words words(statement);
        std::int32_t at = 0;
        words.next(80, at, err);   // the keyword
        if (kEnincf.failed(err)) return;
        while (true) {
            const std::int32_t before = words.position();
            std::int32_t wordAt = 0;
            const std::string word = words.next(256, wordAt, err);
            if (kEnincf.failed(err)) return;
            if (word == ";") return;
            // The word was read only to see whether the statement ends here. readVariablePart
            // needs it again, so the position is put back.
            words.setPosition(before);
            VariablePart part;
            if (!readVariablePart(system_, words, statement, capacity_, capacityName_, work1_, true, part, err))
                return;
            // The values form closes the statement: values() reads through to the ";", so the loop
            // must not continue after it.
            if (part.valuesForm) return values(words, statement, letter, part, err);
            if (!apply(statement, letter, part.name, part.count, part.wordAt, err)) return;
        }
    }

private:
    // cai1v2 with the statement's letter, then the other count recounted.
    bool apply(std::int32_t statement, char letter, std::string_view name, std::int32_t count, std::int32_t wordAt,
               ErrMsg& err)
    {
        const RoutineTrace& kTrace = kEnincf;
        const ChoiceVariables variables{system_.count,        system_.names, system_.components, system_.columnsBefore,
                                        true,                 system_.levels, true,              system_.objects(),
                                        system_.sets};
        ChoiceRequest rq;
        rq.subsetState = "exogenous";
        rq.description = letter == 'x' ? "exogenous" : "endogenous";
        rq.resultMap = closure_.map;
        rq.name = name;
        // A whole variable is requested with 'a' and an empty list, a selection with 's' and the
        // numbers in work1_.
        rq.which = count < 0 ? 'a' : 's';
        rq.finalLetter = letter;
        rq.tempLetter = 't';
        rq.listCount = std::max(0, count);
        rq.list = work1_;
        rq.chosenCounts = letter == 'x' ? closure_.exo : closure_.endo;
        rq.markStatement = true;
        rq.statement = statement;
        rq.statementOffset = wordAt;
        ChoiceResult result;
        cai1v2(variables, rq, result, err);
        if (kTrace.failed(err)) return false;
        if (!result.done) {
            kTrace.internal("E-CHAI1V error", err);
            return false;
        }
        const std::int32_t v = result.variable;
        const char other = letter == 'x' ? 'n' : 'x';
        // The other count is taken afresh from the map because the components chosen may have been
        // unspecified, of the other type or already of this one, so no fixed amount could be
        // subtracted. With letters n n u u and "exogenous" for components 2 and 3, the map becomes
        // n x x u and the recount gives endo 1.
        std::int32_t recount = 0;
        for (std::int32_t k = 1; k <= system_.components[at(v)]; ++k)
            if (closure_.map[at(system_.columnsBefore[at(v)] + k)] == other) ++recount;
        (letter == 'x' ? closure_.endo : closure_.exo)[at(v)] = recount;
        // When an existing closure is modified, its components already have a status and naming
        // them again is the purpose. Otherwise each component may be specified once only, and a
        // repeat ends in an error.
        if (!modify_ && result.notNew > 0) {
            command::cmsep("sm", statement, command::zvcm().start(statement) + wordAt, err);
            if (kTrace.failed(err)) return false;
            say(R"(\n \%\% Some components of '%t' have been specified )", "more than once.", R"(\x)",
                nameOf(system_, v), " ", " ", 0, 0, err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-NOTNEW > 0 after CHAI1V called.", err);
            return false;
        }
        return true;
    }

    // `words` stands after the "=" that follows the variable's name.
    void values(Words& words, std::int32_t statement, char letter, const VariablePart& part, ErrMsg& err)
    {
        // Handles the form: name = zero|nonzero|positive|negative value on file F, then an
        // optional header "H", then ";". The components chosen are those whose value on the file
        // passes the test. They are gathered in work1_ and applied like a list of numbers.
        const RoutineTrace& kTrace = kEnincf;
        const std::string_view name = trimmedView(part.name);
        std::int32_t found = 0, v = 0;
        // Only the condensed names are searched here, whereas the other forms also pass on the
        // levels names.
        services::gicfd(name, system_.count, system_.names, 1, system_.count, found, v, err);
        if (kTrace.failed(err)) return;
        if (found == 0) {
            command::cmsep("sm", statement, words.storePosition(part.wordAt), err);
            if (kTrace.failed(err)) return;
            services::zvto1(R"( \n \%\% Unknown variable '%t'.)", name, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Unknown variable", err);
        }
        std::int32_t kindAt = 0;
        const std::string kind = words.next(80, kindAt, err);
        if (kTrace.failed(err)) return;
        int sign = 0;   // 0 zero, 1 nonzero, 2 positive, 3 negative
        if (lower(kind, "zero")) sign = 0;
        else if (lower(kind, "nonzero")) sign = 1;
        else if (lower(kind, "positive")) sign = 2;
        else if (lower(kind, "negative")) sign = 3;
        else {
            command::cmsep("sm", statement, words.storePosition(kindAt), err);
            if (kTrace.failed(err)) return;
            say(R"(\n \%\% Expected 'zero', 'nonzero', 'positive' or)", R"(\n   'negative' but found '%t'.)", R"(\x)",
                kind, " ", " ", 0, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Expected zero/nonzero etc", err);
        }
        for (const char* expected : {"value", "on", "file"}) {
            std::int32_t end = 0;
            command::cmexwd(expected, words.position(), end, 0, statement, err);
            if (kTrace.failed(err)) return;
            words.setPosition(end);
        }
        std::int32_t fileAt = 0;
        std::string file = words.next(command::kMaxStatementWord, fileAt, err);
        if (kTrace.failed(err)) return;
        // The statement ends where its file's name belongs: nothing follows
        // to read.
        if (file == ";") {
            command::cmsep("sm", statement, words.storePosition(fileAt), err);
            if (kTrace.failed(err)) return;
            say(" Expected the name of the closure values file but found '%t'.", R"(\x)", R"(\x)", file, " ", " ", 0, 0,
                err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Error in Command file statement", err);
        }
        // Room is made before the replacement below, since the rebuilt name can be longer than the
        // one written in the statement. The name is widened with blanks and never shortened.
        file.resize(std::max<std::size_t>(file.size(), command::kMaxRebuiltName), ' ');
        int isCmf = 0, rootLength = 0;
        std::string root(command::kMaxRebuiltName, ' ');
        command::pqcmrt(isCmf, root, rootLength, err);
        if (kTrace.failed(err)) return;
        // Puts the root of the Command file's name in place of the "cmf" item. The replacement is
        // at least one character long, even when the root's length is 0.
        command::zvreps("cmf", 1, root.substr(0, static_cast<std::size_t>(std::max(rootLength, 1))), file, err);
        if (kTrace.failed(err)) return;

        std::int32_t nextAt = 0;
        const std::string next = words.next(80, nextAt, err);
        if (kTrace.failed(err)) return;
        bool headerFile = false;
        std::string header(4, ' ');
        if (next == "header") {
            headerFile = true;
            std::int32_t hAt = 0;
            const std::string quoted = words.next(80, hAt, err);
            if (kTrace.failed(err)) return;
            // The size test also refuses a pair of quotes with nothing between them, so the header
            // has at least one character. "ABCD" in quotes has size 6 and leaves the 4 characters
            // allowed below.
            if (quoted.size() < 3 || quoted.front() != '"' || quoted.back() != '"') {
                command::cmsep("sm", statement, words.storePosition(hAt), err);
                if (kTrace.failed(err)) return;
                say(R"(\n \%\% Expected header to be specified between "" but)", " found %t", R"(\x)", quoted, " ", " ",
                    0, 0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Unexpected header", err);
            }
            const std::string_view inside = std::string_view(quoted).substr(1, quoted.size() - 2);
            if (inside.size() > 4) {
                command::cmsep("sm", statement, words.storePosition(hAt), err);
                if (kTrace.failed(err)) return;
                say(R"(\n \%\% Headers are restricted to 4 characters but found)", " header '%t'.", R"(\x)", inside,
                    " ", " ", 0, 0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Header is too long", err);
            }
            services::assign(header, inside);
            std::int32_t end = 0;
            command::cmexwd(";", words.position(), end, 0, statement, err);
            if (kTrace.failed(err)) return;
        } else if (next != ";") {
            command::cmsep("sm", statement, words.storePosition(nextAt), err);
            if (kTrace.failed(err)) return;
            say(R"(\n \%\% Expected "header" or ";" but found "%t".)", R"(\x)", R"(\x)", next, " ", " ", 0, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail(R"(E-Expected "header" or ";")", err);
        }

        // The file: its amount of data must be the variable's components.
        const std::int32_t ncp = system_.components[at(v)];
        std::vector<float> data;
        // readValues succeeds only when the file holds exactly ncp values, so the loop below can
        // index the data for components 1 to ncp.
        if (!readValues(file, headerFile, header, ncp, statement, data, err)) return;
        std::int32_t count = 0;
        for (std::int32_t k = 1; k <= ncp; ++k) {
            const float x = data[at(k)];
            // The tests are exact, with no tolerance: a value of 0.000001 is nonzero and positive.
            // For the values 0, 2.5, -1, 0, "zero" picks components 1 and 4, "nonzero" 2 and 3,
            // "positive" 2, and "negative" 3.
            const bool chosen = sign == 0 ? x == 0.0f : sign == 1 ? x != 0.0f : sign == 2 ? x > 0.0f : x < 0.0f;
            if (!chosen) continue;
            ++count;
            // The new count is checked against the capacity before the entry is stored, so that
            // the list is not written beyond its room.
            services::incpar(count, capacity_, capacityName_, err);
            if (kTrace.failed(err)) return;
            work1_[at(count)] = k;
        }
        // Choosing nothing is allowed and changes nothing. Components that were unspecified remain
        // so, and another statement must still cover them.
        if (count == 0) {
            services::zvto1(letter == 'x' ? R"(\n (No components of '%t' set exogenous.))"
                                          : R"(\n (No components of '%t' set endogenous.))",
                            nameOf(system_, v), 0, err);
            if (kTrace.failed(err)) return;
            return;
        }
        apply(statement, letter, nameOf(system_, v), count, part.wordAt, err);
    }

    // Reads the file's values into `data`, and succeeds only if there are exactly ncp of them. The
    // amount is first learned from the header or the text file's size line, so a wrong file is
    // refused before memory is taken or values are read. Each path that has obtained the unit
    // releases it before returning.
    bool readValues(const std::string& file, bool headerFile, const std::string& header, std::int32_t ncp,
                    std::int32_t statement, std::vector<float>& data, ErrMsg& err)
    {
        const RoutineTrace& kTrace = kEnincf;
        int unit = 0;
        services::zvunit("new", unit, err);
        if (kTrace.failed(err)) return false;
        int echo = 0;
        services::zveci(echo, err);
        services::zvseci(0);
        int opened = 0;
        services::opflpn(unit, trimmedView(file), "old", headerFile ? "unformatted" : "formatted", opened, err);
        // The setting is restored straight after the open, before its outcome is examined, so a
        // failed open cannot leave it at 0.
        services::zvseci(echo);
        // Cleaning up uses its own ErrMsg, so a problem while closing cannot replace the error
        // being reported. The file is closed only if it was opened, and the unit is given up after
        // that.
        const auto release = [&]() {
            ErrMsg ignore;
            if (opened != 0) services::clseq(unit, "keep", ignore);
            services::zvunit("end", unit, ignore);
        };
        if (kTrace.failed(err) || opened == 0) {
            release();
            if (!err.isError()) kTrace.fail("E-Closure values file not opened", err);
            return false;
        }
        std::int64_t total = 0;
        if (headerFile) {
            std::int32_t n = 0;
            harray::hahmd1(unit, header, n, err);
            total = n;
        } else {
            std::string type(80, ' ');
            std::int32_t nsizes = 0;
            harray::Sizes7 sizes = harray::kOnes7;
            harray::txhmd2(unit, 0, type, nsizes, sizes, err);
            total = 1;
            // The sizes multiply to the number of values, for example 3 by 4 by 2 gives 24. The
            // product is kept in 64 bits so that large sizes do not overflow before the comparison
            // with ncp.
            for (std::int32_t d = 0; d < std::max(0, nsizes) && d < 7; ++d) total *= sizes[static_cast<std::size_t>(d)];
            // Learning the sizes has moved the file past its first header, and the read below
            // starts from that header again.
            if (!err.isError()) services::zvrew(unit, err);
        }
        if (kTrace.failed(err)) {
            release();
            return false;
        }
        if (total != ncp) {
            release();
            command::cmsep("sm", statement, command::zvcm().start(statement), err);
            if (kTrace.failed(err)) return false;
            // The message takes 32-bit integers, so a larger total is clamped for display; the
            // comparison itself used the full value.
            say(R"(\n Expected %i values but found %i.)", R"(\x)", R"(\x)", " ", " ", " ", ncp,
                static_cast<std::int32_t>(std::clamp<std::int64_t>(total, -2147483647, 2147483647)), err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-Unexpected amount of data on closure values file", err);
            return false;
        }
        // At least one element is taken, so that the reading routines receive a non-empty buffer
        // even for a variable with no components.
        if (!services::tryAllocate(data, std::max(1, ncp), 0.0f)) {
            release();
            kTrace.noMemory(err);
            return false;
        }
        harray::Sizes7 read = harray::kOnes7;
        if (headerFile) {
            std::string longName(70, ' ');
            harray::gtrvad(unit, header, data, "NTEMP", 1, read, 7, longName, 0, err);
        } else {
            harray::RealTextTransfer t;
            t.storage = 'v';
            t.knownSizes = 0;
            t.vector = data;
            t.vectorSetting = "NTEMP";
            std::int32_t done = 0;
            harray::rwr7tx("r", unit, t, done, err);
            read = t.sizes;
            if (err.isError() || done == 0) {
                release();
                if (!err.isError()) kTrace.fail("E-Error reading closure values file", err);
                else kTrace.fail("E-Error reading closure values file", err);
                return false;
            }
        }
        if (kTrace.failed(err)) {
            release();
            return false;
        }
        std::int64_t product = 1;
        for (std::int32_t s : read) product *= s;
        release();
        // The amount announced was already compared with ncp, so a difference in what was actually
        // read is treated as an internal error and not as a mistake in the user's file.
        if (product != ncp) {
            kTrace.internal("E-NTEMP, data size error", err);
            return false;
        }
        return true;
    }

    const CondensedSystem& system_;
    ClosureLists& closure_;
    std::int32_t capacity_;
    std::string_view capacityName_;
    std::span<std::int32_t> work1_;
    std::span<std::int32_t> work2_;
    bool modify_;
};

}  // namespace

// Applies the closure statements and leaves map, counts and lists in agreement. Without `modify`
// the map is not initialised here: the caller must supply it with 'u' for unspecified components
// and counts to match. With `modify` the closure's exogenous list is the starting point. On an
// error, the statements already applied remain in the closure.
void enincf(const CondensedSystem& system, ClosureLists& closure, std::int32_t capacity,
            std::string_view capacityName, std::int32_t skcomp, std::span<std::int32_t> work1,
            std::span<std::int32_t> work2, bool modify, ErrMsg& err)
{
    const RoutineTrace& kTrace = kEnincf;
    if (skcomp != 0) return kTrace.internal("E-Expect SKCOMP=0", err);
    std::int64_t ncol = 0;
    for (std::int32_t v = 1; v <= system.count; ++v) ncol += system.components[at(v)];
    if (modify) {
        // Turns the stored exogenous list back into letters, as the statements work on the map
        // only. The ssctl calls at the end go the other way.
        ssltc('x', 'n', closure.exo, std::span<const std::int32_t>(closure.exList).first(
                                         static_cast<std::size_t>(std::max(0, closure.exLength))),
              system.components, ncol, system.count, closure.map, 1, err);
        if (kTrace.failed(err)) return;
    }

    // The closure statements in file order, whatever their kind, found in
    // one pass over the store; each is taken when it is applied.
    command::Zvcm& store = command::zvcm();
    struct Pending {
        std::int32_t statement = 0;
        int kind = 0;   // 0 exogenous, 1 endogenous, 2 swap, 3 rest
    };
    // At most one entry per statement of the store, sized before the pass
    // so that a store of any size never grows it.
    std::vector<Pending> pending;
    if (!services::tryAllocate(pending, std::max<std::int64_t>(0, store.ncm))) return kTrace.noMemory(err);
    std::size_t npending = 0;
    static constexpr std::string_view kKeys[] = {"exogenous", "endogenous", "swap", "rest"};
    for (std::int32_t i = 1; i <= store.ncm && npending < pending.size(); ++i) {
        if (store.taken(i)) continue;
        const std::string_view text = store.statement(i);
        // The keyword is the text up to the first blank. When there is no blank, find returns its
        // largest value and min takes the whole text instead.
        const std::string_view first = text.substr(0, std::min(text.find(' '), text.size()));
        // A statement's first word can match one keyword at most, which keeps the entries within
        // the room allocated. In a modify run "rest" is passed over and stays untaken, since the
        // closure being modified has already given the components a status.
        for (int k = 0; k < 4; ++k)
            if (lower(first, kKeys[k]) && !(k == 3 && modify)) pending[npending++] = {i, k};
    }
    StatementRunner runner(system, closure, capacity, capacityName, work1, work2, modify);
    for (const Pending& p : std::span<const Pending>(pending).first(npending)) {
        if (store.taken(p.statement)) continue;
        // The statement is marked as taken before it runs, so it counts as used even when it
        // fails.
        store.take(p.statement);
        switch (p.kind) {
        case 0: runner.choose(p.statement, 'x', err); break;
        case 1: runner.choose(p.statement, 'n', err); break;
        case 2: runner.swap(p.statement, err); break;
        default: runner.rest(p.statement, err); break;
        }
        if (err.isError()) return;   // the statement's runner has traced it
    }

    // Every component must be specified.
    bool headed = false;
    // The letters are counted from the map itself and not read from exo and endo, so the check
    // does not depend on those counts. Any letter other than 'x' and 'n' counts as unspecified.
    for (std::int32_t v = 1; v <= system.count; ++v) {
        std::int32_t x = 0, n = 0, u = 0;
        const std::int32_t ncp = system.components[at(v)];
        for (std::int32_t k = 1; k <= ncp; ++k) {
            const char c = closure.map[at(system.columnsBefore[at(v)] + k)];
            if (c == 'x') ++x;
            else if (c == 'n') ++n;
            else ++u;
        }
        if (u == 0) continue;
        if (!headed) {
            headed = true;
            services::zvto1(R"(\n \%\% Some components of the following variables have\n%t)",
                            "  not been specified exogenous or endogenous:", 0, err);
            if (kTrace.failed(err)) return;
            services::zvto1("   Variable              Exog        Endog %t", "      Unspecified  Total", 0, err);
            if (kTrace.failed(err)) return;
        }
        std::string line(64, ' ');
        services::assign(line, "    " + std::string(std::string_view(system.names[at(v)]).substr(0, 12)));
        // The line is cut to 16 columns, 4 blanks and 12 of the name, and four right-aligned
        // fields of 12 follow, giving 64. A value of 250 is written as 9 blanks and its 3 digits.
        line.resize(16, ' ');
        for (std::int32_t value : {x, n, u, ncp}) {
            std::string field = std::to_string(value);
            line += std::string(field.size() < 12 ? 12 - field.size() : 0, ' ') + field;
        }
        services::zvto1("%t", line, 0, err);
        if (kTrace.failed(err)) return;
    }
    // The error is raised only after the loop, so that one run lists each incomplete variable and
    // not just the first.
    if (headed) {
        say(R"(\n ? Maybe put )", R"("rest endogenous ;")", R"( in Command file?\n)", " ", " ", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-not all variables specified exogenous or endogenous", err);
    }
    // The lists are built only now, when each component is known to be 'x' or 'n', so together
    // they cover every component once.
    ssctl('x', 1, closure.map, system.count, system.components, 0, closure.exo, "MMLIST", 0, closure.exList,
          closure.exLength, err);
    if (kTrace.failed(err)) return;
    ssctl('n', 1, closure.map, system.count, system.components, 0, closure.endo, "MMLIST", 0, closure.endList,
          closure.endLength, err);
    if (kTrace.failed(err)) return;
    services::zvto("(Finished specifying closure.)", err);
    if (kTrace.failed(err)) return;
}

}  // namespace closure
