/*
 * Reads the bracketed argument list that follows a variable name and turns it into the variable's
 * component numbers. clas is a word-by-word state machine whose state outlives a call, so a list
 * can arrive in pieces; cmgas feeds it the words of a Command file statement until the list closes
 * or fails. clcmpa takes the finished list, looks up the variable, checks each argument against
 * the set the variable has there, and steps through the combinations of positions. clcma1 carries
 * a position in a small set up a chain of subsets to the position in the variable's own set. Bad
 * user input is explained on the output, and clcmpa makes it an error only when the run is not in
 * recovery mode.
 */
#include "closure/arguments.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "blocks/pqtpsi.hpp"
#include "closure/numberlist.hpp"
#include "closure/readerstate.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/arrayutil.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/subsetchains.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Positions here count from 1, as in the tables, and containers from 0. There is no range check:
// position 0 would wrap to a huge index, so callers must pass 1 or more.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Shared by clas and its helpers, so that a failure inside a helper is traced under the same
// routine name.
constexpr RoutineTrace kClas{"CLAS"};

// An argument-list marker may stand this far into the text.
constexpr std::int32_t kArgumentMarkerLimit = 512;

// The text, the marker under the offending word, the explanation.
void explain(std::string_view text, std::int32_t at, std::string_view explanation, ErrMsg& err)
{
    showMarker(text, at, kArgumentMarkerLimit, err);
    if (kClas.failed(err)) return;
    services::zvto1("%t", explanation, 0, err);
    if (kClas.failed(err)) return;
}

// A new argument; false (with the explanation, valid cleared) when there is
// no room for it.
bool addArgument(std::string_view text, std::int32_t first, std::int32_t maxArgs, std::int32_t set,
                 std::string_view element, ArgumentList& list, ErrMsg& err)
{
    // The test comes before the count is raised, so a refused argument leaves the list as it was.
    // With maxArgs 2, a third argument finds nargs at 2 and is refused, and nargs stays 2.
    if (list.nargs >= maxArgs) {
        list.valid = false;
        explain(text, first, "Too many arguments. At most " + std::to_string(maxArgs) + " are allowed.", err);
        return false;
    }
    ++list.nargs;
    // The value in sets tells the kinds of argument apart: a positive number is a set, 0 is an
    // element name, and a negative number is an element whose set was given after a colon.
    list.sets[at(list.nargs)] = set;
    services::assign(list.elements[at(list.nargs)], element);
    return true;
}

}  // namespace

void clas(char action, std::string_view text, const SetNames& sets, bool elementsAllowed, std::int32_t maxArgs,
          bool colonForm, ArgumentList& list, ErrMsg& err)
{
    const RoutineTrace& kTrace = kClas;
    // This state is kept outside the list between calls, because a "c" call must resume where the
    // previous piece stopped. One list therefore has to be finished before another is started with
    // "s" or "w".
    ArgumentReaderState& s = listReaders().clas;
    if (action != 's' && action != 'c' && action != 'w') return kTrace.internal("E-Unexpected ACTION", err);
    if (action == 's' || action == 'w') {
        s = ArgumentReaderState{};
        list.nargs = 0;
        // The arrays get their full size here, so addArgument only fills slots and never grows
        // them. A negative maxArgs gives empty arrays, and addArgument then refuses every
        // argument.
        list.sets.assign(static_cast<std::size_t>(std::max(0, maxArgs)), 0);
        list.elements.assign(static_cast<std::size_t>(std::max(0, maxArgs)), std::string(12, ' '));
        // goOn turns false when the syntax is broken and reading cannot continue; valid turns
        // false when the list cannot be used, for example because of an unknown set. A caller has
        // to test both.
        list.goOn = true;
        list.valid = true;
        list.closed = false;
        list.closeAt = 0;
    }
    // The colon separates words only in the colon form, where state 4 waits for it as a word of
    // its own.
    const std::string_view seps = colonForm ? "(),:" : "(),";
    const auto len = static_cast<int>(text.size());
    int pos = 1;
    while (pos <= len) {
        int found = 0, first = 0, last = 0;
        services::zvgnw2(text, pos, 1, seps, found, first, last, err);
        if (kTrace.failed(err)) return;
        if (found == 0) break;
        // Moving past the word before it is examined lets the cases below leave the switch early
        // without reading the same word again.
        pos = last + 1;
        const std::string_view word =
            text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
        switch (s.state) {
        case 1:
            if (word != "(") {
                list.goOn = false;
                return explain(text, first, "Expecting '('.", err);
            }
            // States: 1 waits for the opening bracket, 2 for a set or element, 3 for a comma or
            // closing bracket, 4 for the colon after an element. In "(REG,COM)" the state runs 1,
            // 2, 3, 2, 3 and the bracket then closes the list with nargs 2.
            s.state = 2;
            break;
        case 2: {
            if (word.front() == '"') {
                // Three characters are the least that hold a name between two quotes, so a lone
                // quote and an empty pair are both refused. A name with a space inside arrives as
                // a word without its closing quote and fails here too.
                if (word.size() < 3 || word.back() != '"') {
                    list.goOn = false;
                    list.valid = false;
                    return explain(text, first,
                                   "Element name must begin and end with \" and contain no spaces.", err);
                }
                const std::string_view name = word.substr(1, word.size() - 2);
                if (!elementsAllowed) {
                    list.valid = false;
                    explain(text, first, "Element names not allowed here", err);
                    if (err.isError()) return;
                    break;
                }
                // The limit equals the width of the element slots made at the start of the list.
                // The quotes are already off, so the word itself may have 14 characters.
                if (name.size() > 12) {
                    list.valid = false;
                    explain(text, first, "Element names are restricted to 12 characters.", err);
                    if (err.isError()) return;
                    break;
                }
                if (!addArgument(text, first, maxArgs, 0, name, list, err)) {
                    if (err.isError()) return;
                    break;
                }
                // In the colon form an element must be followed by a colon and its set, so a comma
                // is not accepted directly after it.
                s.state = colonForm ? 4 : 3;
                break;
            }
            bool letter = false;
            services::zvislt(word.front(), letter);
            // A comma or closing bracket in this state also ends up here, so "()" and "(REG,)" are
            // refused rather than read as shorter lists.
            if (!letter) {
                list.goOn = false;
                return explain(text, first, "Expecting a set name", err);
            }
            std::int32_t known = 0, set = 0;
            services::gicfd(word, sets.count, sets.names, 1, sets.count, known, set, err);
            if (kTrace.failed(err)) return;
            if (known == 0) {
                list.valid = false;
                explain(text, first, "Unknown set name '" + std::string(word) + "'.", err);
                if (err.isError()) return;
                break;
            }
            if (s.afterColon && list.nargs > 0) {
                // The set belongs to the element just stored, so it goes into that argument's slot
                // and nargs does not change. If the set is number 7, the slot changes from 0 to
                // -7.
                list.sets[at(list.nargs)] = -set;
                s.afterColon = false;
                s.state = 3;
                break;
            }
            if (!addArgument(text, first, maxArgs, set, " ", list, err)) {
                if (err.isError()) return;
                break;
            }
            s.state = 3;
            break;
        }
        case 3:
            if (word == ",") {
                s.state = 2;
                break;
            }
            if (word == ")") {
                list.closed = true;
                // The position counts within the text of this call, not from the start of a list
                // given in pieces. Text after the bracket is left unread.
                list.closeAt = first;
                return;
            }
            list.goOn = false;
            return explain(text, first, "Expected ',' or ')'.", err);
        case 4:
            if (word != ":") {
                list.goOn = false;
                return explain(text, first, "Expected ':' and setname.", err);
            }
            s.afterColon = true;
            s.state = 2;
            break;
        default: return kTrace.internal("E-Unexpected state", err);
        }
    }
    // Running out of words is normal for "s" and "c", since the caller may still supply more text.
    // Only "w" promises that the text is complete.
    if (action != 'w' || list.closed) return;
    // The whole text was given and ")" never came.
    const std::int32_t end = static_cast<std::int32_t>(services::sigLen(text)) + 1;
    list.goOn = false;
    // The marker stands one past the last significant character, and the state reached tells which
    // word was still awaited.
    switch (s.state) {
    case 1: return explain(text, end, "Expecting '('.", err);
    case 2:
        return explain(text, end,
                       elementsAllowed ? "Expecting set/element followed by ')' to end arguments"
                                       : "Expecting set followed by ')' to end arguments",
                       err);
    case 3: return explain(text, end, "Expecting ')' to end arguments", err);
    default: return explain(text, end, "Expected ':' and setname.", err);
    }
}

void cmgas(std::int32_t statement, std::int32_t& position, const SetNames& sets, bool elementsAllowed,
           std::int32_t maxArgs, ArgumentList& list, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMGAS"};
    const command::Zvcm& store = command::zvcm();
    const std::int32_t length = store.cmen(statement) - store.start(statement) + 1;
    // The word is read whole: its '(' may stand after a name longer than
    // any variable's, which the caller then refuses as unknown.
    std::string word(static_cast<std::size_t>(std::max<std::int32_t>(80, length)), ' ');
    std::int32_t end = 0;
    command::cmgnwc(word, statement, position, 0, end, err);
    if (kTrace.failed(err)) return;
    std::string_view w = services::trimmedView(word);
    // The caller must have positioned the read on a word that holds the bracket. The name in front
    // of it is cut off, as clas expects the bracket as its first word.
    const std::size_t open = w.find('(');
    if (open == std::string_view::npos) return kTrace.internal("E-no (", err);
    clas('s', w.substr(open), sets, elementsAllowed, maxArgs, false, list, err);
    if (kTrace.failed(err)) return;
    // If the words come as "x(REG," and "COM)", the first call stops in state 2 after the comma
    // and the "c" call takes COM and closes the list.
    while (true) {
        if (!list.goOn || !list.valid) return kTrace.fail("E-Error reading set arguments", err);
        if (list.closed) {
            // The caller's position moves only on success; after a failure it still points at the
            // word where the list began.
            position = end;
            return;
        }
        // The statement is used up and the list is still open, so there is no further word to ask
        // for.
        if (end > length) return kTrace.fail("E-Error reading set arguments", err);
        command::cmgnwc(word, statement, end, 0, end, err);
        if (kTrace.failed(err)) return;
        w = services::trimmedView(word);
        clas('c', w, sets, elementsAllowed, maxArgs, false, list, err);
        if (kTrace.failed(err)) return;
    }
}

SubsetTables runSubsetTables()
{
    // The values are positional and must follow the member order of SubsetTables. The count of
    // mapping entries in use comes from block pqtpsi, and clcma1 takes it as the upper bound for
    // its lookups.
    const tables::Hsinc5& t5 = tables::hsinc5();
    return {t5.numss,          whole(t5.ssltsn), whole(t5.ssbgsn),        whole(t5.ssios), whole(t5.ssmpst),
            whole(tables::hsinc6().ssmp), blocks::pqtpsi().nssmp, whole(t5.sttp), {}};
}

std::int32_t clcma1(std::int32_t i, std::int32_t nargs, std::int32_t p, std::int32_t statementSet,
                    std::span<const std::int32_t> chain, const SubsetTables& subsets, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CLCMA1"};
    // Positions beyond the actual arguments count as 1, and the chain is not looked at.
    if (i > nargs) return 1;
    const bool intertemporal = statementSet >= 1 && static_cast<std::size_t>(statementSet) <= subsets.kinds.size() &&
                               subsets.kinds[at(statementSet)] == 'i';
    // The sum is kept in 64 bits so that adding offsets along the chain cannot overflow before the
    // range is settled at the end.
    std::int64_t q = p;
    for (std::int32_t l : chain) {
        const bool valid = l >= 1 && l <= subsets.count;
        if (intertemporal) {
            if (!valid || static_cast<std::size_t>(l) > subsets.offsets.size()) {
                kTrace.internal("E-Bad SSIOS POS", err);
                return 0;
            }
            // In an intertemporal set the subset's place in the larger set is a plain shift.
            // Position 2 with offsets 1 and 3 along the chain becomes 3 and then 6.
            q += subsets.offsets[at(l)];
        } else {
            if (!valid || static_cast<std::size_t>(l) > subsets.mapStarts.size()) {
                kTrace.internal("E-Bad POS1", err);
                return 0;
            }
            // For other sets each subset has a run of entries, one per element, holding the
            // position in the larger set. With a start of 11 and position 3, entry 13 is read; if
            // it holds 5, the next link continues from 5.
            const std::int64_t k = static_cast<std::int64_t>(subsets.mapStarts[at(l)]) + q - 1;
            // The entry must lie below the top in use as well as inside the array, since entries
            // past the top carry no mapping.
            if (k < 1 || k > subsets.mapsUsed || static_cast<std::size_t>(k) > subsets.maps.size()) {
                kTrace.internal("E-Bad SSMP POS", err);
                return 0;
            }
            q = subsets.maps[at(k)];
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

namespace {

constexpr RoutineTrace kClcmpa{"CLCMPA"};

// After an explanation: refused in recovery mode, an error otherwise.
void refuseArguments(ErrMsg& err, std::string_view message = "E-Unexpected input in non-recovery mode")
{
    // In recovery mode the routine returns without an error, so the caller learns of the refusal
    // only from found.accepted, which clcmpa cleared at its start.
    int recovery = 0;
    services::zvrec(recovery, err);
    if (kClcmpa.failed(err)) return;
    if (recovery == 0) kClcmpa.fail(message, err);
}

}  // namespace

void clcmpa(std::string_view name, const ArgumentList& args, const SetTables& sets, const SubsetTables& subsets,
            const NamedVariables& variables, std::int32_t capacity, std::string_view capacityName,
            std::int32_t start, std::span<std::int32_t> list, ComponentsFound& found, ErrMsg& err)
{
    const RoutineTrace& kTrace = kClcmpa;
    const std::int32_t nargs = args.nargs;
    // The count is tested before it is used to index the fixed-size arrays below.
    if (nargs >= 8) return kTrace.internal("E-XMMARG too small", err);
    found.accepted = false;
    const std::string_view typed = services::trimmedView(name);
    const ObjectTables& vars = variables.objects;

    std::int32_t known = 0, v = 0;
    services::gicfd(typed, vars.count, vars.names, 1, vars.count, known, v, err);
    if (kTrace.failed(err)) return;
    // The levels names are tried only after the ordinary names fail. Both searches give the same
    // kind of index, so everything after this works alike for either name.
    if (known == 0 && variables.levelsAllowed) {
        services::gicfd(typed, vars.count, variables.levelsNames, 1, vars.count, known, v, err);
        if (kTrace.failed(err)) return;
    }
    if (known == 0) {
        services::zvto1(R"(\n Unknown variable '%t'.)", typed, 0, err);
        if (kTrace.failed(err)) return;
        return refuseArguments(err);
    }
    const std::int32_t own = vars.argCounts[at(v)];
    if (own != nargs) {
        services::zvtog("t", 0, R"(\n Expected %i arguments for variable '%t',)", " but found %i.", R"(\x)", typed,
                        " ", " ", own, nargs, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return refuseArguments(err);
    }
    // The set numbers of all variables' arguments stand one after another, so the counts of the
    // earlier variables are added up. With counts 2, 0 and 3 before it, the fourth variable has
    // offset 5 and its first argument is entry 6.
    std::int64_t offset = 0;
    for (std::int32_t k = 1; k < v; ++k) offset += vars.argCounts[at(k)];

    // Per argument: the variable's set S, the range of loop positions and
    // the chain from the statement's set up to S.
    constexpr std::int32_t kChainRoom = 200;
    // One array holds the chains of all arguments end to end, so its 200 places are shared. Chains
    // of 2 and 1 links start at 0 and 2 and leave chainUsed at 3.
    std::array<std::int32_t, kChainRoom> path{};
    std::array<std::int32_t, kMaxArguments> varSet{}, sizes{}, low{}, high{}, chainFrom{}, chainLength{};
    std::int32_t chainUsed = 0;
    for (std::int32_t i = 1; i <= nargs; ++i) {
        const std::int32_t S = vars.setNumbers[at(offset + i)];
        varSet[at(i)] = S;
        sizes[at(i)] = sets.sizes[at(S)];
        const std::int32_t T = args.sets[at(i)];
        chainFrom[at(i)] = chainUsed;
        if (T <= 0) {
            // A set read without element names (its size alone is known)
            // has no element to look the name up among: its components
            // are chosen by number.
            if (at(S) < sets.states.size() && sets.states[at(S)] != 'k') {
                services::zvtog("t", 0, R"(\n Argument number %i of variable '%t' is ')", R"("%t")", "'.", typed,
                                services::trimmedView(args.elements[at(i)]), " ", i, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                services::zvto1(R"(\n  The elements of the required set '%t' have no names:\n  give component numbers instead.)",
                                services::trimmedView(sets.names[at(S)]), 0, err);
                if (kTrace.failed(err)) return;
                return refuseArguments(err, "E-Set has no element names: give component numbers");
            }
            std::int32_t hit = 0, position = 0;
            const std::int32_t first = sets.offsets[at(S)];
            // The search is confined to the required set's own section of the element table, so
            // the same name in another set does not count as a hit.
            services::gicfd(args.elements[at(i)], first + sets.sizes[at(S)] - 1, sets.elements, first,
                            sets.sizes[at(S)], hit, position, err);
            if (kTrace.failed(err)) return;
            if (hit == 0) {
                services::zvtog("t", 0, R"(\n Argument number %i of variable '%t' is ')", R"("%t")", "'.", typed,
                                services::trimmedView(args.elements[at(i)]), " ", i, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                services::zvto1(R"(\n  This is not an element of the required set '%t'.)",
                                services::trimmedView(sets.names[at(S)]), 0, err);
                if (kTrace.failed(err)) return;
                return refuseArguments(err);
            }
            // The hit is a position in the whole table and is made relative to the set: with the
            // section starting at 21, a hit at 24 is element 4. Equal bounds hold this argument
            // fixed in the loop below.
            low[at(i)] = high[at(i)] = position - first + 1;
            continue;
        }
        tables::SubsetChainSearch search;
        search.numss = subsets.count;
        search.ssltsn = subsets.small;
        search.ssbgsn = subsets.big;
        search.skipPostsim = 1;
        search.postsimFlag = subsets.postsim;
        search.path = path;
        search.pathSize = kChainRoom;
        search.pathName = "DSMAP declared in subroutine CLCMPA";
        // The chain goes in after those of the earlier arguments, matching the start noted in
        // chainFrom.
        search.offset = chainUsed;
        bool inside = false;
        std::int32_t depth = 0;
        tables::qbsmis(T, S, search, inside, depth, err);
        if (kTrace.failed(err)) return;
        if (!inside) {
            services::zvtog("t", 0, R"(\n Argument number %i of variable '%t' is '%t'.)",
                            R"(\n  This is not a subset of the required set '%t'.)", R"(\x)", typed,
                            services::trimmedView(sets.names[at(T)]), services::trimmedView(sets.names[at(S)]), i, 0,
                            0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            return refuseArguments(err);
        }
        if (depth < 0) return kTrace.internal("E-Bad LEVEL", err);
        // A length of 0 means that no mapping is needed, and the loop position is then used as it
        // stands.
        chainLength[at(i)] = depth;
        chainUsed += depth;
        low[at(i)] = 1;
        high[at(i)] = sets.sizes[at(T)];
    }

    found.count = 0;
    found.increasing = true;
    // An element followed by ":" and its set (the colon form of a list)
    // has no meaning for a variable's components.
    for (std::int32_t i = 1; i <= nargs; ++i)
        if (args.sets[at(i)] < 0) return kTrace.internal("E-Unexpected ARG value", err);
    for (std::int32_t i = 1; i <= nargs; ++i)
        if (high[at(i)] < low[at(i)]) {
            // This counts as accepted with a count of 0, so the caller can tell an empty selection
            // from a refused one.
            found.accepted = true;
            return;   // an empty set selects nothing
        }
    // Every combination, the first argument fastest.
    std::array<std::int32_t, kMaxArguments> loop{}, mapped{};
    // With high values 2 and 3 the order is (1,1), (2,1), (1,2), (2,2), (1,3), (2,3). A variable
    // without arguments passes through the loop once and yields one component.
    for (std::int32_t i = 1; i <= nargs; ++i) loop[at(i)] = low[at(i)];
    std::int64_t previous = 0;
    const auto room = std::min<std::int64_t>(capacity, static_cast<std::int64_t>(list.size()));
    while (true) {
        for (std::int32_t i = 1; i <= nargs; ++i) {
            const std::int32_t T = args.sets[at(i)];
            if (T > 0 && chainLength[at(i)] > 0) {
                const auto chain = std::span<const std::int32_t>(path).subspan(
                    static_cast<std::size_t>(chainFrom[at(i)]), static_cast<std::size_t>(chainLength[at(i)]));
                mapped[at(i)] = clcma1(i, nargs, loop[at(i)], T, chain, subsets, err);
                if (kTrace.failed(err)) return;
            } else {
                mapped[at(i)] = loop[at(i)];
            }
        }
        // The sizes are those of the variable's own sets, so the positions must already be mapped
        // into those sets; loop positions in a subset would give the wrong component.
        const std::int32_t number = zvparg('f', kMaxArguments, nargs, sizes, mapped, err);
        if (kTrace.failed(err)) return;
        // The first start entries of the list belong to the caller and are kept. With start 10 the
        // first number goes to entry 11.
        const std::int64_t needed = static_cast<std::int64_t>(start) + found.count + 1;
        if (needed > room) {
            // The size reported is cut to one more than the capacity, which also keeps it from
            // overflowing in the narrowing. The numbers stored so far remain in the list, but
            // accepted stays false.
            services::incpar(static_cast<std::int32_t>(std::min<std::int64_t>(needed, capacity + std::int64_t{1})),
                             capacity, capacityName, err);
            if (!err.isError()) kTrace.internal("E-Parameter value problem", err);
            else kTrace.trace();
            return;
        }
        ++found.count;
        list[at(needed)] = number;
        // A repeated number clears the flag too, so true means strictly increasing. Only numbers
        // from this call are compared, not those already in the list before start.
        if (found.count > 1 && number <= previous) found.increasing = false;
        previous = number;
        // The next combination.
        std::int32_t i = 1;
        // Arguments at their upper bound go back to the lower one and carry to the next, like an
        // odometer. From (2,1) with high values 2 and 3, the first returns to 1 and the second
        // rises to 2. When the carry passes the last argument, all combinations are done.
        while (i <= nargs && loop[at(i)] == high[at(i)]) {
            loop[at(i)] = low[at(i)];
            ++i;
        }
        if (i > nargs) break;
        ++loop[at(i)];
    }
    found.accepted = true;
}

}  // namespace closure
