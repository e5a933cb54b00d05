/*
 * Turns statements or dialog input into a chosen set of components, kept during the work as a
 * letter map and a count per variable. For the Command file, cmchss loads the candidates into one
 * map, marks choices in the other item by item, and writes the list from that map at the end.
 * Argument-set items go through chsvs and chai1v, named variables straight to cai1v2, and both
 * mark the same map and counts. Meanwhile the result's list array holds the map offsets, so the
 * list may be written only after the last choice.
 */
#include "closure/status.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "closure/numberlist.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

// Variables and set numbers count from 1 here. Passing 0 would wrap to a huge index, so the caller
// must hold a valid number first.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

void say(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2, std::int32_t i1,
         ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, R"(\x)", t1, t2, " ", i1, 0, 0.0f, 0.0f, err);
}

// An error of the comparison goes to a local ErrMsg and is dropped. The caller sees just the
// answer, which starts as false.
bool sameNoCase(std::string_view a, std::string_view b)
{
    bool equal = false;
    ErrMsg ignore;
    services::icceq2(a, b, equal, ignore);
    return equal;
}

std::string_view nameOf(const ChoiceModel& model, std::int32_t v)
{
    return trimmedView(std::string_view(model.names[at(v)]).substr(0, 15));
}

}  // namespace

// The model holds spans, so the arrays behind the system must outlive it. levelsAllowed keeps its
// default of false even though levels is filled; a caller that accepts levels names has to switch
// it on.
ChoiceModel condensedChoice(const CondensedSystem& s)
{
    ChoiceModel m;
    m.count = s.count;
    m.names = s.names;
    m.components = s.components;
    m.argCounts = s.argCounts;
    m.argSets = s.argSets;
    m.setInfo = true;
    m.setNames = s.setNames;
    m.subsetInfo = true;
    m.sets = s.sets;
    m.subsets = s.subsets;
    m.levels = s.levels;
    return m;
}

void appendOrder(OrderList& order, std::int32_t v, ErrMsg& err)
{
    const auto used = order.list.first(static_cast<std::size_t>(std::max(0, order.count)));
    // The test for a repeat comes before the test for room, so a full list still accepts a
    // variable it holds. With room 2 and the list 4, 7, adding 7 returns quietly and adding 9 is
    // the error.
    if (std::find(used.begin(), used.end(), v) != used.end()) return;
    if (static_cast<std::size_t>(order.count) >= order.list.size())
        return RoutineTrace{"ORDER"}.internal("E-DVORD is too small", err);
    order.list[static_cast<std::size_t>(order.count)] = v;
    ++order.count;
}

void chai1v(const ChoiceSpace& space, std::string_view name, char which, std::int32_t count, ChoiceResult& result,
            ErrMsg& err)
{
    const ChoiceModel& m = *space.model;
    // Levels names and subset information are switched off here whatever the model says, unlike in
    // cmchss, which passes the model's own flags.
    const ChoiceVariables variables{m.count, m.names, m.components, space.offsets, false, {}, false, m.objects(),
                                    m.sets};
    ChoiceRequest rq;
    rq.subsetState = space.s1;
    rq.description = space.s2;
    rq.subsetMap = space.candidateMap;
    rq.resultMap = space.chosenMap;
    rq.name = name;
    rq.which = which;
    rq.finalLetter = space.finalLetter;
    rq.tempLetter = space.tempLetter;
    rq.listOffset = space.numbersStart;
    rq.listCount = count;
    rq.list = space.numbers;
    rq.useSubset = space.candidatesOnly;
    rq.subsetLetter = 'y';
    rq.subsetCounts = space.candidateCounts;
    rq.chosenCounts = space.chosenCounts;
    rq.width = std::min(space.width, 80);
    cai1v2(variables, rq, result, err);
    if (err.isError()) RoutineTrace{"CHAI1V"}.trace();
}

void chsvs(const ChoiceSpace& space, std::span<const std::int32_t> wanted, std::int32_t& chosen, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CHSVS"};
    const ChoiceModel& m = *space.model;
    chosen = 0;
    // argCounts needs an entry for each variable, since the loop below indexes it up to m.count.
    services::tstlei(m.count, static_cast<std::int64_t>(m.argCounts.size()), "E 1 95", err);
    if (kTrace.checkFailed(err)) return;
    const auto nwanted = static_cast<std::int32_t>(wanted.size());
    std::int64_t first = 0;   // the variable's first entry in the argument-set list
    for (std::int32_t v = 1; v <= m.count; ++v) {
        const std::int32_t nargs = m.argCounts[at(v)];
        const std::int64_t start = first;
        // first moves on before a test can skip the variable, because the list holds the sets of
        // skipped variables too. With argCounts 2, 0, 1 and argSets 5, 3, 5 the starts are 0, 2,
        // 2, so a wanted list of just 5 matches variable 3 alone.
        first += std::max(0, nargs);
        if (space.candidateCounts[at(v)] <= 0 || nargs != nwanted) continue;
        // std::equal reads nargs entries from start with no check of its own on the end of
        // argSets, so the range is proved first.
        if (start + nargs > static_cast<std::int64_t>(m.argSets.size()))
            return kTrace.internal("E-Argument sets out of range", err);
        if (!std::equal(wanted.begin(), wanted.end(), m.argSets.begin() + start)) continue;
        ChoiceResult result;
        chai1v(space, m.names[at(v)], 'a', 0, result, err);
        if (kTrace.failed(err)) return;
        // Only done is looked at, not notNew, so a variable whose components are already marked is
        // not refused here.
        if (!result.done) return kTrace.fail("E-var by set arg choice not done correctly", err);
        ++chosen;
        if (space.order != nullptr) {
            appendOrder(*space.order, v, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (chosen > 0) return;
    if (nwanted == 0) {
        services::zvto(R"(\n There are no macro variables available for selection.)", err);
        if (kTrace.failed(err)) return;
        return;
    }
    // For sets named COM and IND the text is '(COM,IND)'. A set number outside the table adds no
    // name but keeps its comma, as in '(,IND)', so the report still shows how many arguments were
    // wanted.
    std::string form = " '(";
    for (std::int32_t i = 0; i < nwanted; ++i) {
        const std::int32_t s = wanted[static_cast<std::size_t>(i)];
        if (i > 0) form += ',';
        if (s >= 1 && s <= m.setNames.count)
            form += trimmedView(std::string_view(m.setNames.names[at(s)]).substr(0, 12));
    }
    form += ")'";
    if (form.size() > 80) return kTrace.internal("E-LINE not long enough", err);
    services::zvto(R"(\n There are no variables of the form)", err);
    if (!err.isError()) services::zvto1("%s", form, 0, err);
    if (!err.isError()) services::zvto(R"(\n available for selection.)", err);
    if (kTrace.failed(err)) return;
}

namespace {

// Shared by refuseItem and cmchss, so that a refusal is traced under the name of the reader that
// met the item.
constexpr RoutineTrace kCmchss{"CMCHSS"};

// Refuses an item of a statement: the statement with a marker at the item,
// the explanation (none when f1 is "\x": it has been printed), and the
// failure.
void refuseItem(std::int32_t statement, std::int32_t wordAt, std::string_view f1, std::string_view f2,
                std::string_view text, std::int32_t number, std::string_view message, ErrMsg& err)
{
    // wordAt counts from the beginning of the statement; adding the statement's start gives the
    // position cmsep marks.
    command::cmsep("sm", statement, command::zvcm().start(statement) + wordAt, err);
    if (kCmchss.failed(err)) return;
    if (f1 != R"(\x)") {
        say(f1, f2, text, " ", number, err);
        if (kCmchss.failed(err)) return;
    }
    kCmchss.fail(message, err);
}

}  // namespace

void cmchss(const StatusStatements& st, const ChoiceModel& m, const ListView& candidates, const ListView& defaults,
            ListOut& result, std::int32_t& chosen, std::span<char> candidateMap, std::span<char> chosenMap,
            std::span<std::int32_t> work, std::string_view workName, std::string& description, ErrMsg& err)
{
    const RoutineTrace& kTrace = kCmchss;
    chosen = 0;
    // 1. The total of the components and the statement's words.
    std::int64_t total = 0;
    // The sum is kept in 64 bits and is checked further down against the chosen map's size and the
    // 32-bit limit, because the offsets are stored as 32-bit entries.
    for (std::int32_t v = 1; v <= m.count; ++v) total += m.components[at(v)];
    const bool subtotal = sameNoCase(st.key, "subtotal");
    const std::string_view status = subtotal ? std::string_view("summed over") : trimmedView(st.key);
    const std::string_view terminator = subtotal ? "=" : ";";
    std::int32_t keyWords = 0;
    {
        // A key may have several words, and their count tells cmgnwc how many to pass over:
        // "cumulatively-retained endogenous" gives 2 and "subtotal" gives 1. Each pass restarts
        // behind the word just found.
        int found = 1, first = 0, last = 0, pos = 1;
        while (true) {
            services::zvgnwl(st.key, pos, found, first, last, err);
            if (kTrace.failed(err)) return;
            if (found == 0) break;
            ++keyWords;
            pos = last + 1;
        }
    }

    ChoiceSpace space;
    space.model = &m;
    space.s1 = st.candidates;
    space.s2 = status;
    space.candidateMap = candidateMap;
    space.chosenMap = chosenMap;
    space.candidateCounts = candidates.counts;
    space.chosenCounts = result.counts;
    space.numbers = work;
    space.numbersName = workName;
    space.width = st.width;

    // ssctl writes the list over the map offsets kept in result.list. After this call
    // space.offsets no longer shows offsets, so no further choice may be made.
    const auto toList = [&]() -> bool {
        ssctl('y', 1, chosenMap, m.count, m.components, 0, result.counts, result.roomName, 0, result.list,
              result.length, err);
        return !kTrace.failed(err);
    };

    bool any = false;
    while (true) {
        // 2. The next statement of this kind in the Command file.
        std::int32_t statement = 0;
        command::cmgnck(st.key, statement, err);
        if (kTrace.failed(err)) return;
        if (statement == 0) {
            if (any) {
                if (!toList()) return;
                break;
            }
            // A copied list must fit the result's room: never cut short.
            const std::int32_t copied = st.defaultAction == 'a' ? candidates.length
                                        : st.defaultAction == 'd' ? defaults.length
                                                                  : 0;
            services::incpar(copied, static_cast<std::int32_t>(std::min<std::size_t>(
                                         result.list.size(), std::numeric_limits<std::int32_t>::max())),
                             result.roomName, err);
            if (kTrace.failed(err)) return;
            // With no statement of this key the default action alone decides the result, and
            // neither map is touched.
            switch (st.defaultAction) {
            case 'a':
                eqptr(m.count, candidates.counts, candidates.length, candidates.list, result.counts, result.length,
                      result.list);
                break;
            case 'n': zroptr(m.count, result.counts, result.length); break;
            case 'd':
                eqptr(m.count, defaults.counts, defaults.length, defaults.list, result.counts, result.length,
                      result.list);
                break;
            case '?':
                services::zvto1(R"(\n The %t variables have not been specified.)", st.key, 0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-set not specified", err);
            default: return kTrace.unexpected("DEFLT: ", std::string_view(&st.defaultAction, 1), err);
            }
            break;
        }
        // Done at the first statement only, so that later statements add to the choices of earlier
        // ones instead of clearing them.
        if (!any) {
            any = true;
            ssltc('y', 'n', candidates.counts, candidates.list, m.components, total, m.count, candidateMap, 1, err);
            if (kTrace.failed(err)) return;
            // The chosen map must have room for total letters before the fill below writes that
            // many.
            services::tstlei(total, static_cast<std::int64_t>(chosenMap.size()), "E 1 110", err);
            if (kTrace.checkFailed(err)) return;
            std::fill(chosenMap.begin(), chosenMap.begin() + total, 'n');
            std::fill(result.counts.begin(), result.counts.begin() + m.count, 0);
            // The offsets go into the result list's array: it must hold one
            // per variable, and no offset may pass what an entry holds.
            services::incpar(m.count, static_cast<std::int32_t>(std::min<std::size_t>(
                                          result.list.size(), std::numeric_limits<std::int32_t>::max())),
                             result.roomName, err);
            if (kTrace.failed(err)) return;
            services::tstlei(total, std::numeric_limits<std::int32_t>::max(), "E 1 120", err);
            if (kTrace.checkFailed(err)) return;
            std::int64_t off = 0;
            // Component counts 3, 1, 4 give offsets 0, 3, 4, so component 2 of variable 3 lies at
            // map position 4 + 2 = 6.
            for (std::int32_t v = 1; v <= m.count; ++v) {
                result.list[at(v)] = static_cast<std::int32_t>(off);
                off += m.components[at(v)];
            }
            space.offsets = std::span<const std::int32_t>(result.list).first(static_cast<std::size_t>(m.count));
        }

        // 3. Each statement's variables and components.
        std::int32_t position = 1;
        std::string word(command::kMaxStatementWord, ' ');
        std::int32_t end = 0;
        command::cmgnwc(word, statement, 1, keyWords, end, err);
        if (kTrace.failed(err)) return;
        // The word just read is the first after the key. position is put right before it, so that
        // the loop, which reads from position + 1, meets it again as an item: 4 characters with
        // end 20 give position 15 and a reading from 16.
        position = end - static_cast<std::int32_t>(services::sigLen(word)) - 1;
        while (true) {
            command::cmgnwc(word, statement, position + 1, 0, end, err);
            if (kTrace.failed(err)) return;
            const std::string w(trimmedView(word));
            // wordAt + 1 is the item's first character. The item parsers start there again and not
            // behind the word, since they read the whole item themselves and hand back in p where
            // they stopped.
            const std::int32_t wordAt = end - static_cast<std::int32_t>(w.size()) - 1;
            if (w == terminator) {
                position = end;
                break;
            }
            if (subtotal && w == ";") {
                // The description must follow "=".
                command::cmexwd("=", wordAt + 1, end, 0, statement, err);
                kTrace.trace();
                return;
            }
            if (w[0] == '%') {
                const std::string_view rest = std::string_view(w).substr(1);
                // The longest known command, %scalar, has 7 characters, so a longer word is
                // refused without being compared.
                const bool known = w.size() >= 2 && w.size() <= 7 &&
                                   (sameNoCase(rest, "all") || sameNoCase(rest, "none") || sameNoCase(rest, "macro") ||
                                    sameNoCase(rest, "scalar"));
                if (!known)
                    return refuseItem(statement, wordAt, R"(\n Unknown \% command '%t',.)", R"(\x)", w, 0,
                                      "E-Unknown % command", err);
                // %all and %none replace map and counts together, including what earlier items and
                // statements chose; the two must stay in step. After "x1 %none x2" only the choice
                // of x2 remains, while a candidate named after %all is refused as a repeat.
                if (sameNoCase(rest, "all")) {
                    std::copy(candidateMap.begin(), candidateMap.begin() + total, chosenMap.begin());
                    std::copy(candidates.counts.begin(), candidates.counts.begin() + m.count, result.counts.begin());
                } else if (sameNoCase(rest, "none")) {
                    std::fill(chosenMap.begin(), chosenMap.begin() + total, 'n');
                    std::fill(result.counts.begin(), result.counts.begin() + m.count, 0);
                } else {
                    // %macro and %scalar do the same thing: the empty wanted list matches the
                    // variables without arguments.
                    std::int32_t n = 0;
                    chsvs(space, {}, n, err);
                    if (kTrace.failed(err)) return;
                    // chsvs has already printed why nothing matched, so "\x" keeps refuseItem from
                    // adding an explanation.
                    if (n == 0) return refuseItem(statement, wordAt, R"(\x)", R"(\x)", " ", 0, "E-No macros chosen", err);
                }
                position = end;
                continue;
            }
            // The first parenthesis decides the form. At index 0 the item is a list of argument
            // sets, as in (COM,IND); further on it follows a variable name; with none, cmgvcl
            // reads a name and the components given with it.
            const std::size_t open = w.find('(');
            if (open == 0) {
                if (!m.setInfo)
                    return refuseItem(statement, wordAt, "Cannot process '%t'.",
                                      R"(\n Set name and/or variable argument info is not available.)", w, 0,
                                      "E-Set or variable info not available", err);
                std::int32_t p = wordAt + 1;
                ArgumentList args;
                cmgas(statement, p, m.setNames, false, kMaxArguments, args, err);
                if (kTrace.failed(err)) return;
                std::int32_t n = 0;
                chsvs(space, std::span<const std::int32_t>(args.sets).first(static_cast<std::size_t>(args.nargs)), n,
                      err);
                if (kTrace.failed(err)) return;
                if (n == 0)
                    return refuseItem(statement, wordAt, R"(\x)", R"(\x)", " ", 0,
                                      "E-None chosen from set specification", err);
                position = p;
                continue;
            }
            const ChoiceVariables variables{m.count, m.names, m.components, space.offsets, m.levelsAllowed,
                                            m.levels, m.subsetInfo, m.objects(), m.sets};
            ChoiceRequest rq;
            rq.subsetState = st.candidates;
            rq.description = status;
            rq.subsetMap = candidateMap;
            rq.resultMap = chosenMap;
            rq.finalLetter = 'y';
            rq.tempLetter = '?';
            rq.list = work;
            rq.useSubset = true;
            rq.subsetLetter = 'y';
            rq.subsetCounts = candidates.counts;
            rq.chosenCounts = result.counts;
            rq.width = std::min(st.width, 80);
            rq.markStatement = true;
            rq.statement = statement;
            rq.statementOffset = wordAt;
            std::string name;
            std::string_view twice = "E-NOTNEW > 0 after CHAI1V called.";
            if (open == std::string::npos) {
                std::int32_t p = wordAt + 1;
                NamedComponents named;
                cmgvcl(statement, p, {m.count, m.names, m.components, m.levelsAllowed, m.levels},
                       static_cast<std::int32_t>(work.size()), workName, work, named, err);
                if (kTrace.failed(err)) return;
                name = named.name;
                rq.which = named.kind;
                rq.listCount = named.count;
                // One before p, because the loop adds 1 when it reads the next item.
                position = p - 1;
            } else {
                if (!m.setInfo || !m.subsetInfo)
                    return refuseItem(statement, wordAt, "Cannot process '%t'.",
                                      R"(\n Set,subset and/or variable argument info is not available.)", w, 0,
                                      "E-Set or variable info not available", err);
                name = w.substr(0, open);
                std::int32_t p = wordAt + 1;
                ArgumentList args;
                cmgas(statement, p, m.setNames, true, kMaxArguments, args, err);
                if (kTrace.failed(err)) return;
                ComponentsFound found;
                // The arguments become component numbers in work, and 's' then makes cai1v2 choose
                // just those found.count numbers.
                clcmpa(name, args, m.sets, m.subsets, {m.objects(), m.levelsAllowed, m.levels},
                       static_cast<std::int32_t>(work.size()), workName, 0, work, found, err);
                if (kTrace.failed(err)) return;
                if (!found.accepted) return kTrace.internal("E-CLCMPA error", err);
                rq.which = 's';
                rq.listCount = found.count;
                twice = "E-NOTNEW > 0 after CLCMPA called.";
                position = p - 1;
            }
            rq.name = name;
            ChoiceResult chosenNow;
            cai1v2(variables, rq, chosenNow, err);
            if (kTrace.failed(err)) return;
            if (!chosenNow.done) return kTrace.internal("E-CHAI1V error", err);
            // A component already marked by an earlier item or statement ends the reading with an
            // error, whereas an overlap that comes from argument sets passes in chsvs.
            if (chosenNow.notNew > 0)
                return refuseItem(statement, wordAt, R"(\n Some components of '%t' have been specified )",
                                  "more than once.", nameOf(m, chosenNow.variable), 0, twice, err);
        }
        // Other keys go back for their next statement and build the list once cmgnck gives 0. A
        // subtotal reads a single statement, goes on to its description and then leaves the loop.
        if (!subtotal) continue;

        // The description: the words after "=" up to ";", one blank apart.
        std::string text;
        while (true) {
            command::cmgnwc(word, statement, position, 0, end, err);
            if (kTrace.failed(err)) return;
            const std::string_view w = trimmedView(word);
            if (w == ";") break;
            if (!text.empty()) text += ' ';
            text += w;
            position = end;
        }
        // The size of description on entry is the room for the text, so the caller must give the
        // string its full length beforehand. A text of exactly that length still fits, and a
        // longer one fails before the list is built.
        if (text.size() > description.size()) {
            command::cmsep("sm", statement, command::zvcm().cmen(statement), err);
            if (kTrace.failed(err)) return;
            services::zvto(R"(\n Subtotal description is too long.)", err);
            if (!err.isError())
                services::zvto1(R"(\n  (Subtotal descriptions cannot exceed %i characters.))", " ",
                                static_cast<std::int32_t>(description.size()), err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Subtotal too long", err);
        }
        services::assign(description, text);
        services::zvto1(R"( (Subtotal description is\b '%s'.))", text, 0, err);
        if (kTrace.failed(err)) return;
        if (!toList()) return;
        break;
    }
    // 4. The total chosen.
    std::int64_t sum = 0;
    // The counts are filled on each route that gets here, by copying, zeroing or ssctl, so one sum
    // serves defaults and statements alike. It is added in 64 bits and cut to the 32-bit limit
    // that chosen can hold.
    for (std::int32_t v = 1; v <= m.count; ++v) sum += result.counts[at(v)];
    chosen = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    say(R"(\n  Total number (of components) chosen to)", R"(\n   be %t is %i.\n)", status, " ", chosen, err);
    if (kTrace.failed(err)) return;
}

// Only views are set up: the offsets are not written here and must be in result.list before a
// choice uses them. The list needs at least m.count entries, which first() requires. With 3
// variables and 10 entries, entries 1 to 3 are offsets and typed numbers go to 4 to 10, which is
// why numbersStart is the variable count. The arrays behind the arguments must outlive the space.
ChoiceSpace dialogSpace(const ChoiceModel& m, std::string_view s1, std::string_view s2, std::span<char> candidateMap,
                        std::span<char> chosenMap, const ListView& candidates, ListOut& result, std::int32_t width,
                        OrderList* order)
{
    ChoiceSpace space;
    space.model = &m;
    space.s1 = s1;
    space.s2 = s2;
    space.candidateMap = candidateMap;
    space.chosenMap = chosenMap;
    space.candidateCounts = candidates.counts;
    space.chosenCounts = result.counts;
    space.offsets = std::span<const std::int32_t>(result.list).first(static_cast<std::size_t>(m.count));
    space.numbers = result.list;
    space.numbersStart = m.count;
    space.numbersName = result.roomName;
    space.width = std::min(width, 80);
    space.order = order;
    return space;
}

}  // namespace closure
