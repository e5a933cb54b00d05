/*
 * Turns the shock statements of a Command file into one packed array of values, ordered by
 * variable and then by component, with a count per variable and a component list. Statements are
 * taken keyword by keyword: each has its variable and components resolved, its room checked, its
 * values read and echoed, levels, changes or rates converted to the variable's own kind of shock,
 * and the result merged into the array. The ShockRun object carries the letter map, running total
 * and open shock file from one statement to the next. Additional and target statements must follow
 * the plain ones, since they act on values already stored.
 */
#include "closure/shocks.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "blocks/sh0x.hpp"
#include "closure/arguments.hpp"
#include "closure/choose.hpp"
#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "closure/numberlist.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "command/startchecks.hpp"
#include "harray/checkedread.hpp"
#include "harray/headersearch.hpp"
#include "harray/textarrays.hpp"
#include "harray/textheader.hpp"
#include "harray/typedio.hpp"
#include "command/cmfstore.hpp"
#include "manref/zvmanref.hpp"
#include "modelaccess/copy.hpp"
#include "modelaccess/writer.hpp"
#include "services/debugswitches.hpp"
#include "tables/subsetchains.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace closure {

using namespace services::switches;

using services::RoutineTrace;
using services::trimmedView;

namespace {

constexpr RoutineTrace kTrace{"CMCHSH"};

// Component, variable and position numbers count from 1 here, while the arrays count from 0. The
// argument must be at least 1: 0 would turn into the largest std::size_t, far outside the array.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Narrows 64-bit counts for calls and messages that take 32 bits. A count that does not fit shows
// as 2147483647 instead of wrapping to a negative number, so size comparisons are made on the
// 64-bit values before this is applied.
std::int32_t clamp32(std::int64_t n)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, -2147483647, 2147483647));
}

void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::string_view t3, std::int32_t i1, std::int32_t i2, float r1, float r2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, t3, i1, i2, r1, r2, err);
}

bool sameWord(std::string_view a, std::string_view b)
{
    bool equal = false;
    // An error from the comparison is dropped. As equal starts out false, a comparison that fails
    // before setting it counts as a different word.
    ErrMsg ignore;
    services::icceq2(trimmedView(a), b, equal, ignore);
    return equal;
}

// Tells whether a component has a value in the store. The capitals are passing marks for
// components that had a value before the current additional or target statement. The letter N, for
// a component new in such a statement, is left out on purpose: its value is not stored yet, so
// counting it would shift each lookup above it.
bool shocked(char c) { return c == 'y' || c == 'a' || c == 't' || c == 'A' || c == 'T'; }

// The statement kinds in the order they are taken.
struct Keyword {
    std::string_view word;
    char kind;        // s, l, c, p, a, t
    char form;        // s the shock itself, l levels, c change, p percentage change, ' ' the shock itself
    char letter;      // the shock map's final letter
    std::string_view heading;
};
// The order of the rows matters. One word is used up before the next is looked for, so plain
// values are in the store before ashock kinds add to them and tshock kinds replace them. The form
// decides about conversion: l, c and p go through convert, while s and blank are taken as shocks
// already.
constexpr Keyword kKeywords[] = {
    {"shock", 's', 's', 'y', ""},
    {"final_level", 'l', 'l', 'y', "FINAL_LEVEL STATEMENTS"},
    {"change", 'c', 'c', 'y', "CHANGE STATEMENTS"},
    {"percent_change", 'p', 'p', 'y', "PERCENT_CHANGE STATEMENTS"},
    {"ashock", 'a', ' ', 'a', "ADDITIONAL SHOCKS (ashocks)"},
    {"achange", 'a', 'c', 'a', "ADDITIONAL CHANGE STATEMENTS (AChange)"},
    {"apercent_change", 'a', 'p', 'a', "ADDITIONAL PERCENT_CHANGE STATEMENTS (APercent_Change)"},
    {"tshock", 't', ' ', 't', "TARGET SHOCKS (tshocks)"},
    {"tfinal_level", 't', 'l', 't', "TARGET FINAL_LEVEL STATEMENTS (TFinal_Level)"},
    {"tchange", 't', 'c', 't', "TARGET CHANGE STATEMENTS (TChange)"},
    {"tpercent_change", 't', 'p', 't', "TARGET PERCENT_CHANGE STATEMENTS (TPercent_Change)"},
};

// One run of the statements: the maps, the offsets and the running store.
class ShockRun {
public:
    // Keeps references and spans, not copies, so the model, closure, settings, component workspace
    // and result must outlive the object.
    ShockRun(const ShockModel& model, const ShockClosure& closure, const ShockSettings& settings,
             std::span<std::int32_t> comp, ShockResult& result)
        : m_(model), sys_(model.system), cl_(closure), settings_(settings), comp_(comp), r_(result)
    {
    }

    void run(ErrMsg& err);
    // Closes an open Header Array shock file (keep); called on every return.
    void closeFile();

private:
    // Per statement.
    struct Statement {
        std::int32_t id = 0;
        const Keyword* key = nullptr;
        // Number of the variable in the condensed system, counted from 1; 0 until the name has
        // been looked up.
        std::int32_t v = 0;
        // The letter a means the whole variable was named, s that particular components were
        // listed in comp_. For a, the list is filled in later from the exogenous components.
        char which = 'a';
        bool argList = false;
        // Order of the components as the parser reported it. store works the order out again from
        // comp_, because combine may have shortened the list by then.
        bool increasing = true;
        // How many entries of comp_ belong to this statement. It is 0 for a whole variable until
        // its exogenous components are written there, and from then on it has to agree with ncsh.
        std::int32_t number = 0;
        // Number of components this statement gives values to. It is also the width of the free
        // gap in front of the values, so changing it moves the place where value looks for them.
        std::int32_t ncsh = 0;
        // Shocks the variable had before this statement. It has to be saved before cai1v2 is
        // called, since the count in the result covers the new components afterwards.
        std::int32_t orshkc = 0;
        // How many values must be read: the size of the whole variable after "select from",
        // otherwise ncsh.
        std::int64_t nvalues = 0;
        // Stored shocks of the variables before v, so the block of v starts at position csofar +
        // 1.
        std::int64_t csofar = 0;
        bool selectFrom = false;
        // Set by "rate%"; it makes convert work with form r in place of the keyword's own form.
        bool rate = false;
        std::int32_t varAt = 0;     // statement position of the variable part
        std::int32_t varEnd = 0;    // just after it
        std::int32_t valueAt = 0;   // first word of the value part
        ArgumentList args;          // the variable's argument list, when it has one
    };

    void prepare(ErrMsg& err);
    void statement(std::int32_t id, const Keyword& key, ErrMsg& err);
    void values(Statement& s, ErrMsg& err);
    void valueList(Statement& s, std::int32_t position, ErrMsg& err);
    void fileValues(Statement& s, std::int32_t position, ErrMsg& err);
    void coefficientValues(Statement& s, std::int32_t wordAt, ErrMsg& err);
    [[nodiscard]] bool openFile(const std::string& file, bool headerArray, ErrMsg& err);
    void select(Statement& s, ErrMsg& err);
    void echo(const Statement& s, ErrMsg& err);
    void convert(Statement& s, ErrMsg& err);
    void combine(Statement& s, ErrMsg& err);
    void store(Statement& s, ErrMsg& err);
    void finish(bool any, ErrMsg& err);

    std::string word(std::int32_t id, std::int32_t start, std::int32_t& wordAt, std::int32_t& end, ErrMsg& err) const
    {
        std::string w(command::kMaxStatementWord, ' ');
        command::cmgnwc(w, id, start, 0, end, err);
        if (err.isError()) return {};
        std::string t(trimmedView(w));
        // The start is worked back from the end position, which lies two past the last letter of
        // the word. With end 13 and a word of five letters the start is 13 - 5 - 1 = 7. The word
        // must be trimmed first, or its padding would be counted.
        wordAt = end - static_cast<std::int32_t>(t.size()) - 1;
        return t;
    }
    // The statement window with the marker at a statement position.
    [[nodiscard]] bool mark(std::int32_t id, std::int32_t position, ErrMsg& err) const
    {
        // Statement positions count from 1, so the start of the statement is itself position 1:
        // with a start of 200, position 7 gives 206. Positions below 1 are taken as 1. A false
        // return means err is set and the caller has to leave.
        command::cmsep("sm", id, command::zvcm().start(id) + std::max(1, position) - 1, err);
        return !kTrace.failed(err);
    }
    std::string_view name(std::int32_t v) const
    {
        return trimmedView(std::string_view(sys_.names[at(v)]).substr(0, 15));
    }
    std::int64_t off(std::int32_t v) const { return sys_.columnsBefore[at(v)]; }
    // The maps hold one letter per component, with the variables one after another. For a variable
    // with 20 columns before it, component 3 is entry 23, which is index 22.
    char& letter(std::int32_t v, std::int32_t c) { return shockMap_[at(off(v) + c)]; }
    // The array has three parts while a statement is open: the stored shocks in 1 to total, a gap
    // of ncsh free positions, then the values just read. With total 10 and ncsh 3, the gap is 11
    // to 13 and value 1 stands at 14. The result therefore depends on both total and ncsh, and
    // neither may change while values are still to be read through it.
    float& value(const Statement& s, std::int64_t i) { return r_.shock[at(r_.total + s.ncsh + i)]; }
    // The variable's exogenous components e(1 ... EXCMP(v)), from the closure list.
    std::span<const std::int32_t> exogenous(std::int32_t v, ErrMsg& err) const;
    // prefix_[c]: components 1 ... c of v carrying a shocked letter.
    void prefixCounts(std::int32_t v);

    const ShockModel& m_;
    const CondensedSystem& sys_;
    const ShockClosure& cl_;
    const ShockSettings& settings_;
    // Workspace of the caller that holds the component numbers of one statement at a time. Once
    // the values are selected, value i belongs to component comp_[i], so the two must be reordered
    // or shortened together.
    std::span<std::int32_t> comp_;
    ShockResult& r_;
    // The letter y marks an exogenous component and n an endogenous one. It is filled once in
    // prepare and then serves as the set from which components may be chosen.
    std::vector<char> exoMap_;
    // Says which components are shocked and by what kind of statement. It must agree with the
    // order of the store at the end of each statement, because stored values are found by counting
    // its letters.
    std::vector<char> shockMap_;
    std::vector<std::int32_t> exoStart_;   // each variable's first entry in EXLST
    std::vector<std::int64_t> prefix_;
    // Has to be zero throughout between statements. store fills in its own entries and clears each
    // one as it uses it.
    std::vector<std::int32_t> place_;      // per component of the statement's variable: its i, or 0
    std::int64_t columns_ = 0;
    // The shock file: a Header Array file stays open for later statements.
    int unit_ = 0;
    bool unitOpen_ = false;
    // Set for Header Array files and left empty for text files, so an open text file is not taken
    // for one that can be used again.
    std::string openName_;
};

// An empty result has a meaning: when the whole variable is exogenous there is no list for it, and
// component i is simply i. Callers have to allow for that before indexing.
std::span<const std::int32_t> ShockRun::exogenous(std::int32_t v, ErrMsg& err) const
{
    const std::int32_t n = cl_.exo[at(v)];
    if (n == sys_.components[at(v)]) return {};
    const std::int64_t first = exoStart_[at(v)];
    // The closure's counts and its list come in separately. If they disagree, the span would run
    // past the list, so this is reported as an internal error.
    if (first + n > cl_.exLength || first + n > static_cast<std::int64_t>(cl_.exList.size())) {
        kTrace.internal("E-SKIP/TEXLIS problem", err);
        return {};
    }
    return cl_.exList.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(n));
}

void ShockRun::prefixCounts(std::int32_t v)
{
    const std::int32_t ncp = sys_.components[at(v)];
    // Indexed by the component number itself, with entry 0 as the base, so the array has one entry
    // more than the largest variable has components.
    prefix_[0] = 0;
    // at(c) is c - 1, so this adds to the count of the component below. With letters y, n, y the
    // counts become 1, 1, 2, and component 3 has the second value of its block. The counts hold
    // for the letters as they are now and have to be taken again once letters change.
    for (std::int32_t c = 1; c <= ncp; ++c) prefix_[static_cast<std::size_t>(c)] = prefix_[at(c)] + (shocked(letter(v, c)) ? 1 : 0);
}

// Sizes the work arrays, builds the exogenous map and sets the counts to zero. It has to come
// before any statement, as the automatic shock already writes to the map and the counts.
void ShockRun::prepare(ErrMsg& err)
{
    std::int32_t largest = 0;
    for (std::int32_t v = 1; v <= sys_.count; ++v) {
        columns_ += sys_.components[at(v)];
        largest = std::max(largest, sys_.components[at(v)]);
    }
    // Sizes are kept to at least 1, so a system without variables or columns still gets arrays.
    // Both maps start as n throughout.
    if (!services::tryAllocate(exoMap_, std::max<std::int64_t>(1, columns_), 'n') ||
        !services::tryAllocate(shockMap_, std::max<std::int64_t>(1, columns_), 'n') ||
        !services::tryAllocate(exoStart_, std::max(1, sys_.count), 0) ||
        !services::tryAllocate(prefix_, std::int64_t{largest} + 1, std::int64_t{0}) ||
        !services::tryAllocate(place_, std::int64_t{largest} + 1, 0))
        return kTrace.noMemory(err);
    ssltc('y', 'n', cl_.exo, cl_.exList.first(static_cast<std::size_t>(std::max(0, cl_.exLength))), sys_.components,
          columns_, sys_.count, exoMap_, 1, err);
    if (kTrace.failed(err)) return;
    std::int64_t entries = 0;
    for (std::int32_t v = 1; v <= sys_.count; ++v) {
        exoStart_[at(v)] = clamp32(entries);
        const std::int32_t n = cl_.exo[at(v)];
        // Only partly exogenous variables have entries in the list. With 4 of 10, 5 of 5 and 2 of
        // 3 components exogenous, the starts are 0, 4 and 4: the wholly exogenous one takes up no
        // room.
        if (n > 0 && n < sys_.components[at(v)]) entries += n;
        r_.counts[at(v)] = 0;
    }
}

void ShockRun::run(ErrMsg& err)
{
    // Callers are told apart by these two letters, and finish treats a run without statements
    // differently for xq. An unknown caller is refused before anything in the result is changed.
    if (settings_.caller != "pq" && settings_.caller != "hs" && settings_.caller != "xq")
        return kTrace.unexpected("CALLER: ", settings_.caller, err);
    r_.total = 0;
    r_.listLength = 0;
    prepare(err);
    if (err.isError()) return;

    // The complementarity variable is shocked by 1 before any statement.
    for (std::int32_t v = 1; v <= sys_.count && settings_.autoShocks; ++v) {
        // Variables of this name without components are passed over, and the break below means
        // that at most one variable is shocked in this way.
        if (!sameWord(sys_.names[at(v)], "$del_Comp") || sys_.components[at(v)] < 1) continue;
        if (r_.shock.empty()) {
            services::incpar(1, 0, "MMSHK", err);
            return kTrace.report(err);
        }
        r_.counts[at(v)] = 1;
        // Position 1 is right whatever the number of the variable, because nothing else has been
        // stored yet. The count, the total and the letter must be set along with it, as later
        // statements find their place from them.
        r_.shock[0] = 1.0f;
        r_.total = 1;
        letter(v, 1) = 'y';
        services::zvto1(" (Complementarity variable %t automatically shocked by 1.)", name(v), 0, err);
        if (kTrace.failed(err)) return;
        break;
    }

    // Set by statements alone. The automatic shock does not count, so a Command file without shock
    // statements still takes the other path in finish.
    bool any = false;
    for (const Keyword& key : kKeywords) {
        bool first = true;
        while (true) {
            std::int32_t id = 0;
            // Returns the next statement that begins with this word, or 0 when there are no more
            // of them.
            command::cmgnck(key.word, id, err);
            if (kTrace.failed(err)) return;
            if (id == 0) break;
            if (first && !key.heading.empty()) {
                // One dash more than the heading has letters, because the heading is printed after
                // a blank.
                const std::string dashes(key.heading.size() + 1, '-');
                say(R"(\n %t\n%s\n)", R"(\x)", R"(\x)", key.heading, dashes, " ", 0, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
            }
            first = false;
            any = true;
            // A failed statement ends the run at once. The letters and the store may then
            // disagree, so the result is of no use after an error.
            statement(id, key, err);
            if (err.isError()) return;
        }
    }
    finish(any, err);
}

// Carries one statement from its text to the store. The order is fixed: the components must be
// known before the values can be counted, the room checked before they are read, and conversion
// done before combining, since combine works on shocks in the variable's own kind. Errors come
// back through err.
void ShockRun::statement(std::int32_t id, const Keyword& key, ErrMsg& err)
{
    Statement s;
    s.id = id;
    s.key = &key;
    std::int32_t wordAt = 0, end = 0;
    (void)word(id, 1, wordAt, end, err);   // the keyword
    if (kTrace.failed(err)) return;
    s.varAt = end;
    std::int32_t varAt = 0, varEnd = 0;
    const std::string var = word(id, end, varAt, varEnd, err);
    if (kTrace.failed(err)) return;
    s.varAt = varAt;
    std::string typed(25, ' ');
    // Both readers of component numbers below are given this limit, so the list cannot be longer
    // than the caller's workspace.
    const std::int32_t room = clamp32(static_cast<std::int64_t>(comp_.size()));
    const std::size_t open = var.find('(');
    // A bracket means an argument list of sets and elements. Without one, the reader takes a name
    // that may be followed by component numbers.
    if (open != std::string::npos) {
        services::assign(typed, std::string_view(var).substr(0, std::min<std::size_t>(open, 25)));
        std::int32_t position = varAt;
        ArgumentList& args = s.args;
        cmgas(id, position, sys_.setNames, true, kMaxArguments, args, err);
        if (kTrace.failed(err)) return;
        ComponentsFound found;
        clcmpa(typed, args, sys_.sets, sys_.subsets, {sys_.objects(), true, sys_.levels}, room, "MMCOMP", 0, comp_,
               found, err);
        if (kTrace.failed(err)) return;
        if (!found.accepted) return kTrace.internal("E-CLCMPA error", err);
        // Even when the arguments cover the whole variable, the components are treated as a list,
        // in the order the arguments give.
        s.which = 's';
        s.argList = true;
        s.number = found.count;
        s.increasing = found.increasing;
        s.varEnd = position;
    } else {
        std::int32_t position = varAt;
        NamedComponents named;
        cmgvcl(id, position, {sys_.count, sys_.names, sys_.components, true, sys_.levels}, room, "MMCOMP", comp_,
               named, err);
        if (kTrace.failed(err)) return;
        typed = named.name;
        s.which = named.kind;
        s.number = named.kind == 'a' ? 0 : named.count;
        s.increasing = named.increasing;
        s.varEnd = position;
    }

    // The variable, among the names and then the levels names.
    std::int32_t found = 0, v = 0;
    services::gicfd(trimmedView(typed), sys_.count, sys_.names, 1, sys_.count, found, v, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        services::gicfd(trimmedView(typed), sys_.count, sys_.levels, 1, sys_.count, found, v, err);
        if (kTrace.failed(err)) return;
    }
    // When neither list has the name this stays 0 and cai1v2 is still called; if that accepts the
    // name all the same, the check after it stops the run.
    s.orshkc = found != 0 ? r_.counts[at(v)] : 0;

    const ChoiceVariables variables{sys_.count, sys_.names, sys_.components, sys_.columnsBefore, true,
                                    sys_.levels, true,      sys_.objects(),  sys_.sets};
    ChoiceRequest rq;
    rq.subsetState = "exogenous";
    rq.description = "shocked";
    // Choosing works against this map, so a component that is not exogenous cannot be picked.
    rq.subsetMap = exoMap_;
    rq.resultMap = shockMap_;
    rq.name = typed;
    rq.which = s.which;
    // The letter of the keyword row: y for plain statements, a for additional and t for target
    // ones. The later steps tell the kinds apart by it.
    rq.finalLetter = key.letter;
    rq.tempLetter = '?';
    rq.listCount = s.number;
    rq.list = comp_;
    rq.useSubset = true;
    rq.subsetLetter = 'y';
    rq.subsetCounts = cl_.exo;
    rq.chosenCounts = r_.counts;
    rq.markStatement = true;
    rq.statement = id;
    // The name starts at varAt, and an offset counts from 0, hence the 1 taken off.
    rq.statementOffset = varAt - 1;
    ChoiceResult chosen;
    cai1v2(variables, rq, chosen, err);
    if (kTrace.failed(err)) return;
    // A refusal without an error would leave nothing to report, so it is raised here.
    if (!chosen.done) return kTrace.internal("E-CHAI1V error", err);
    if (found == 0 || chosen.variable != v) return kTrace.internal("E-VNUM,VNUM2 problem", err);
    s.v = v;
    // For additional and target statements this still includes components that were shocked
    // before; combine takes those out later.
    s.ncsh = chosen.fresh;
    for (std::int32_t w = 1; w < v; ++w) s.csofar += r_.counts[at(w)];
    // A component was given twice in a way its kind does not allow. The three kinds differ in the
    // message alone; each of them ends the run.
    if (chosen.notNew > 0) {
        if (!mark(id, s.varEnd, err)) return;
        if (key.kind == 'a') {
            services::zvto1(R"~(\n Some components of "%t" have been specified more than   once in Additional-type shock [ashock etc] statements.)~",
                            name(v), 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-NOTNEW > 0 after CHAI1V called (ashock case)", err);
        }
        if (key.kind == 't') {
            services::zvto1(R"~(\n Some components of "%t" have been specified more than once  in Target [tshock etc]/Additional [ashock etc] shock statements.)~",
                            name(v), 0, err);
            if (kTrace.failed(err)) return;
            services::zvto("  [Cannot give two Target-types to the same component of a variable.]  [Cannot give Target-type to component already given Additional-type.]",
                           err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-NOTNEW > 0 after CHAI1V called (tshock case)", err);
        }
        services::zvto1(R"~(\n Some components of "%t" have been specified more than once.)~", name(v), 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-NOTNEW > 0 after CHAI1V called.", err);
    }

    // "=" and perhaps "select from".
    command::cmexwd("=", s.varEnd, end, 0, id, err);
    if (kTrace.failed(err)) return;
    std::int32_t nextAt = 0, nextEnd = 0;
    const std::string next = word(id, end, nextAt, nextEnd, err);
    if (kTrace.failed(err)) return;
    // First taken as the place just after the equals sign, then moved on past "from" when "select"
    // follows. The values are read from here.
    s.valueAt = end;
    if (sameWord(next, "select")) {
        command::cmexwd("from", nextEnd, end, 0, id, err);
        if (kTrace.failed(err)) return;
        s.selectFrom = true;
        s.valueAt = end;
    }

    // Counts above zero with nothing exogenous can come from the automatic shock, which is placed
    // without looking at the closure. With the switch on and "select from" given this is a remark
    // and the statement goes on; otherwise it is an error.
    if (r_.counts[at(v)] > 0 && cl_.exo[at(v)] == 0) {
        if (blocks::sh0x().noneExogenousOk != 0 && s.selectFrom) {
            services::zvto2(R"(\%\% For information only. No components of variable '%t')",
                            "  are exogenous, so none will be shocked.", name(v), " ", 0, 0, err);
            if (kTrace.failed(err)) return;
        } else {
            services::zvto2(R"(\n No components of '%t' are %t.)", R"(\x)", name(v), "exogenous", 0, 0, err);
            if (kTrace.failed(err)) return;
            services::zvto1(" Hence none can be chosen to be %t.", "shocked", 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Invalid shock statement", err);
        }
    }
    // With 8 components of which 3 are shocked, "select from" needs 8 values and a plain list
    // needs 3.
    s.nvalues = s.selectFrom ? sys_.components[at(v)] : s.ncsh;

    // Room for the free positions and the values, before any is read.
    const std::int64_t need = static_cast<std::int64_t>(r_.total) + s.ncsh + s.nvalues;
    // The gap and the values stand above the stored shocks, so for a while more room is needed
    // than the result takes. With total 10, ncsh 3 and 8 values, 21 positions are needed although
    // 13 remain in use afterwards. The readers that follow rely on this check.
    if (need > static_cast<std::int64_t>(r_.shock.size())) {
        services::zvto1(R"(\n (Need room in SHOCK array for at least %i numbers.))", " ", clamp32(need), err);
        if (kTrace.failed(err)) return;
        services::incpar(clamp32(need), clamp32(static_cast<std::int64_t>(r_.shock.size())), "MMSHK", err);
        return kTrace.report(err);
    }
    for (std::int64_t i = 1; i <= s.ncsh; ++i) r_.shock[at(r_.total + i)] = 0.0f;

    values(s, err);
    if (err.isError()) return;
    // Cuts the values down to the chosen components. It must come before the echo and the
    // conversion, both of which take value i for the i-th shocked component.
    select(s, err);
    if (err.isError()) return;
    echo(s, err);
    if (err.isError()) return;

    // The statement's component numbers.
    const bool consistent = s.which == 'a' ? s.number == 0 : (s.which == 's' && (s.number > 0 || s.ncsh == 0));
    // A whole variable comes with no list, and a list has to hold something unless nothing is
    // shocked. Otherwise the values could not be matched to components.
    if (!consistent) {
        say("WHICH=%t, NUMBER=%i", R"(\x)", R"(\x)", std::string(1, s.which), " ", " ", s.number, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        say("VNAME=%t, NCSH=%i", R"(\x)", R"(\x)", name(v), " ", " ", s.ncsh, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return kTrace.internal("E-WHICH/NUMBER problem", err);
    }
    if (s.which == 'a' && s.ncsh > 0) {
        // Naming the whole variable means every exogenous component of it, so the two counts have
        // to be equal before the exogenous list can stand in for comp_.
        if (s.ncsh != cl_.exo[at(v)]) return kTrace.internal("E-Expect NCSH=EXOCOM(VNUM)", err);
        if (static_cast<std::int64_t>(comp_.size()) < s.ncsh) {
            services::incpar(s.ncsh, clamp32(static_cast<std::int64_t>(comp_.size())), "MMCOMP", err);
            return kTrace.report(err);
        }
        s.number = s.ncsh;
        const std::span<const std::int32_t> e = exogenous(v, err);
        if (kTrace.failed(err)) return;
        // An empty list means that the variable is wholly exogenous, so the component numbers are
        // 1, 2, 3 and so on.
        for (std::int32_t i = 1; i <= s.ncsh; ++i) comp_[at(i)] = e.empty() ? i : e[at(i)];
        s.increasing = true;
    }

    if (s.key->form == 'l' || s.key->form == 'c' || s.key->form == 'p' || s.rate) {
        convert(s, err);
        if (err.isError()) return;
    }
    if (s.key->kind == 'a' || s.key->kind == 't') {
        // Returns with ncsh and number cut down to the components not shocked before. Values for
        // the others have gone straight into the store by then.
        combine(s, err);
        if (err.isError()) return;
        // Each component had a shock already, so the counts and the total stay as they are.
        if (s.ncsh == 0) return;
    }
    store(s, err);
}

// Chooses the reader from the first word of the value part: a single number for the whole
// statement, a coefficient, a file, or a list typed in place. Each reader leaves nvalues numbers
// in the positions that value gives and checks the closing semicolon itself.
void ShockRun::values(Statement& s, ErrMsg& err)
{
    std::int32_t firstAt = 0, end = 0;
    const std::string first = word(s.id, s.valueAt, firstAt, end, err);
    if (kTrace.failed(err)) return;
    const bool rate = sameWord(first, "rate%");
    if (rate && s.key->kind != 's') {
        if (!mark(s.id, firstAt, err)) return;
        services::zvto1(R"(\n \%\% The word "rate\%" is only allowed in statements\n  beginning "shock", not in ashock,final_level etc statements.)",
                        " ", 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Rate% only allowed in shock statements", err);
    }
    // After "select from" these two words are not taken as keywords. They fall through to
    // valueList, which treats them like any other value.
    if (!s.selectFrom && (rate || sameWord(first, "uniform"))) {
        std::int32_t numAt = 0, numEnd = 0;
        const std::string number = word(s.id, end, numAt, numEnd, err);
        if (kTrace.failed(err)) return;
        int ok = 0;
        float x = 0.0f;
        services::zvchtr(number, ok, x, err);
        if (kTrace.failed(err)) return;
        if (ok == 0) {
            if (!mark(s.id, numAt, err)) return;
            services::zvto1(R"~(\n \%\% Expected a real number but found "%t".)~", number, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-problem converting string to real in shock command [1]", err);
        }
        for (std::int64_t i = 1; i <= s.ncsh; ++i) value(s, i) = x;
        command::cmexwd(";", numEnd, end, 0, s.id, err);
        if (kTrace.failed(err)) return;
        // The number is a change in a rate, not yet a shock. This flag is what sends a plain shock
        // statement through convert.
        s.rate = rate;
        return;
    }
    if (sameWord(first, "coefficient")) return coefficientValues(s, end, err);
    const bool file = sameWord(first, "file");
    // Values are matched to components by position, so a list in falling order is refused. An
    // argument list with "select from" is let through, because there the values cover the whole
    // variable and are picked by component number. Uniform values and coefficients have returned
    // before this point.
    if (s.which == 's' && !s.increasing && !(s.argList && s.selectFrom)) {
        if (!mark(s.id, s.valueAt, err)) return;
        services::zvto(R"(\n \%\% When specifying non-uniform shocks of only some components,\n   the component numbers must be given in INCREASING order.)",
                       err);
        if (kTrace.failed(err)) return;
        services::zvto1("   The components of '%t' are not in increasing order.", name(s.v), 0, err);
        if (kTrace.failed(err)) return;
        manref::manreftt("zkd3.5.5.3", " [See section 5.5.3 of ZKD-3.]", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Component numbers not in increasing order", err);
    }
    if (file) return fileValues(s, end, err);
    valueList(s, s.valueAt, err);
}

// Copies the values of a coefficient into the statement's area. The coefficient must be one of the
// user's own and not post-simulation. Its arguments, after dropping elements and sets of size one,
// have to be the same sets in the same order as those of the variable, and the number of values
// must match exactly.
void ShockRun::coefficientValues(Statement& s, std::int32_t position, ErrMsg& err)
{
    const std::int32_t v = s.v;
    if (s.which == 's' && !s.argList) {
        if (!mark(s.id, s.valueAt, err)) return;
        services::zvto(R"(    Sorry, compoment numbers after the variable are not\n      allowed when taking shocks from a coefficient.)",
                       err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Var comp numbers not allowed with shock from coeff", err);
    }
    if (services::pqdebg()(kDebugRefuseKeywordCoefficient) != 0) return kTrace.internal("E-Do not allow HaveKeyWordCoefficient to be true", err);
    std::int32_t nameAt = 0, end = 0;
    const std::string w = word(s.id, position, nameAt, end, err);
    if (kTrace.failed(err)) return;
    const std::size_t open = w.find('(');
    const std::string cname = w.substr(0, std::min<std::size_t>(open, 100));
    std::int32_t found = 0, cs = 0;
    services::gicfd(cname, m_.coefficients, m_.csNames, 1, m_.coefficients, found, cs, err);
    if (kTrace.failed(err)) return;
    // Puts the marker at the coefficient's name, prints the message and sets err. The caller
    // returns straight after it.
    const auto refuse = [&](std::string_view fmt, std::string_view text, std::string_view message) {
        if (!mark(s.id, nameAt, err)) return;
        services::zvto1(fmt, text, 0, err);
        if (kTrace.failed(err)) return;
        kTrace.fail(message, err);
    };
    if (found == 0) return refuse(R"~(    Sorry, "%t" is not a Coefficient.)~", cname, "E-Not a coeff");
    if (m_.csPostsim[at(cs)] != 'n')
        return refuse("    Sorry, post-simulation Coefficients cannot be used here.", " ",
                      "E-Postsim coefficients not allowed");
    // The user's coefficients have the lowest numbers, so comparing the number is enough to tell
    // them from the rest.
    if (cs > m_.userCoefficients)
        return refuse("    Sorry, system-initiated Coefficients cannot be used here.", " ",
                      "E-System-initiated coefficients not allowed");
    const std::string_view coefficient = trimmedView(m_.csNames[at(cs)]);

    // The coefficient's side: its sets, an element fixing an argument.
    const std::int32_t nind = m_.csArgCounts[at(cs)];
    const std::int64_t setsAt = m_.csArgStart[at(cs)];
    const auto ownSet = [&](std::int32_t a) { return m_.csArgSets[at(setsAt + a - 1)]; };
    std::array<std::int32_t, 7> cset{}, celt{};
    // Without an argument list these sets stand and no element is fixed, so the whole coefficient
    // is taken.
    for (std::int32_t a = 1; a <= std::min(nind, 7); ++a) cset[at(a)] = ownSet(a);
    if (open != std::string::npos) {
        std::int32_t argsAt = nameAt;
        ArgumentList args;
        cmgas(s.id, argsAt, sys_.setNames, true, kMaxArguments, args, err);
        if (kTrace.failed(err)) return;
        end = argsAt;
        if (args.nargs != nind) {
            say(R"(   Coefficient "%t" should have %i arguments,\n    but it has %i arguments in the above statement.)",
                R"(\x)", R"(\x)", coefficient, " ", " ", nind, args.nargs, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Wrong number of arguments for coeff", err);
        }
        std::vector<std::int32_t> path;
        if (!services::tryAllocate(path, 60, 0)) return kTrace.noMemory(err);
        for (std::int32_t a = 1; a <= nind; ++a) {
            const std::int32_t given = args.sets[at(a)];
            // Positive numbers are sets, and 0 or less means an element, which the next loop deals
            // with. A set equal to the declared one needs no search.
            if (given <= 0 || given == ownSet(a)) continue;
            tables::SubsetChainSearch search;
            search.numss = sys_.subsets.count;
            search.ssltsn = sys_.subsets.small;
            search.ssbgsn = sys_.subsets.big;
            search.path = path;
            search.pathSize = 60;
            search.pathName = "DSSDECN local to CMCHSH";
            bool chain = false;
            std::int32_t depth = 0;
            // Looks for a chain of subset declarations from the given set up to the declared one.
            // Having elements in common is not enough; the relation must have been declared.
            tables::qbsmis(given, ownSet(a), search, chain, depth, err);
            if (kTrace.failed(err)) return;
            if (!chain) {
                say(R"~(  Sorry, argument number %i, "%t", of "%t" is not a subset\n    of the expected set "%t".)~",
                    R"(\x)", R"(\x)", trimmedView(sys_.sets.names[at(given)]), coefficient,
                    trimmedView(sys_.sets.names[at(ownSet(a))]), a, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Not a subset", err);
            }
        }
        for (std::int32_t a = 1; a <= nind; ++a) {
            const std::int32_t given = args.sets[at(a)];
            if (given <= 0) {
                const std::int32_t set = ownSet(a);
                const std::string_view element = trimmedView(args.elements[at(a)]);
                std::int32_t e = 0;
                const std::int32_t size = sys_.sets.sizes[at(set)];
                // The elements of all sets lie in one list, with an offset per set. The result is
                // the place of the element in the declared set, from 1, and 0 means it was not
                // found.
                for (std::int32_t k = 1; k <= size && e == 0; ++k)
                    if (sameWord(sys_.sets.elements[at(sys_.sets.offsets[at(set)] + k - 1)], element)) e = k;
                if (e == 0) {
                    say(R"~(  Sorry, element "%t" is not in the expected set "%t".)~", R"(\x)", R"(\x)", element,
                        trimmedView(sys_.sets.names[at(set)]), " ", 0, 0, 0.0f, 0.0f, err);
                    if (kTrace.failed(err)) return;
                    return kTrace.fail("E-Element not in expected set", err);
                }
                cset[at(a)] = set;
                // A number above 0 fixes this argument at one element, which takes it out of the
                // comparison with the variable and out of the count of values.
                celt[at(a)] = e;
            } else {
                cset[at(a)] = given;
            }
            say("CoeffArgEltNo(%i)=%i", R"(\x)", R"(\x)", " ", " ", " ", a, celt[at(a)], 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }

    // The variable's side.
    std::int64_t first = 0;
    // The argument sets of the variables follow one another, so those of v begin after the
    // arguments of the variables before it.
    for (std::int32_t u = 1; u < v; ++u) first += sys_.argCounts[at(u)];
    const std::int32_t nvar = std::min(sys_.argCounts[at(v)], 7);
    std::array<std::int32_t, 7> vset{};
    std::array<bool, 7> velement{};
    for (std::int32_t a = 1; a <= nvar; ++a) vset[at(a)] = sys_.argSets[at(first + a)];
    // With "select from" the coefficient must range over the whole variable, so the arguments
    // given in the statement are ignored here and the declared sets are kept.
    if (s.argList && !s.selectFrom) {
        for (std::int32_t a = 1; a <= std::min(s.args.nargs, nvar); ++a) {
            const std::int32_t given = s.args.sets[at(a)];
            say(R"~(ARGE(%i)="%t", ARG=%i)~", R"(\x)", R"(\x)", trimmedView(s.args.elements[at(a)]), " ", " ", a, given,
                0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            if (given <= 0) velement[at(a)] = true;
            else vset[at(a)] = std::abs(given);
        }
    }
    // Both sides keep the arguments over a set of more than one element.
    std::vector<std::int32_t> keptC, keptV;
    for (std::int32_t a = 1; a <= std::min(nind, 7); ++a)
        if (celt[at(a)] == 0 && sys_.sets.sizes[at(cset[at(a)])] > 1) keptC.push_back(cset[at(a)]);
    // A fixed element or a set of one element adds no values of its own. A coefficient over sets
    // of 10, 1 and 3 elements can thus supply a variable over the same sets of 10 and 3.
    for (std::int32_t a = 1; a <= nvar; ++a)
        if (!velement[at(a)] && sys_.sets.sizes[at(vset[at(a)])] > 1) keptV.push_back(vset[at(a)]);
    if (keptC.size() != keptV.size()) {
        say(R"~(    Sorry, the number of arguments in coeff "%t" is not as\n     expected. Expect %i arguments (after ignoring \n     elements and sets of size 1).)~",
            R"(\x)", R"(\x)", coefficient, " ", " ", static_cast<std::int32_t>(keptV.size()), 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Var and coeff args do not match", err);
    }
    bool differ = false;
    for (std::size_t a = 0; a < keptC.size(); ++a) {
        // Set numbers are compared, not sizes. Two different sets of equal size are refused, since
        // their elements need not be in the same order.
        if (keptC[a] == keptV[a]) continue;
        differ = true;
        if (!mark(s.id, nameAt, err)) return;
        say(R"~(    Sorry, argument number %i "%t" in coeff "%t"\n     (after ignoring elements and sets of size 1)\n     is not identical to (ie, has a different name from))~",
            R"(\x)", R"(\x)", trimmedView(sys_.sets.names[at(keptC[a])]), coefficient, " ",
            static_cast<std::int32_t>(a + 1), 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        say("     the corresponding argument \"%t\" of the variable \"%t\".", R"(\x)", R"(\x)",
            trimmedView(sys_.sets.names[at(keptV[a])]), name(v), " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        if (s.selectFrom) {
            services::zvto(R"(     [Remember that, in the "select from" case it is the sets\n      over which the whole variable ranges which matter.])",
                           err);
            if (kTrace.failed(err)) return;
        }
    }
    // The loop reports each argument that differs before the run stops.
    if (differ) return kTrace.fail("E-Var and coeff args do not match", err);

    // The coefficient supplies exactly the values the statement needs, so
    // that the copy stays within the room checked before.
    std::int64_t count = 1;
    for (std::int32_t a = 1; a <= std::min(nind, 7); ++a)
        if (celt[at(a)] == 0) count *= sys_.sets.sizes[at(cset[at(a)])];
    // For sets of 10 and 3 elements the count is 30, and it must be exactly nvalues. This also
    // holds the copy below within the room checked in statement.
    if (count != s.nvalues) {
        if (!mark(s.id, nameAt, err)) return;
        say(R"(\n Expected to find %i shock values for '%t', but found at least %i.)", R"(\x)", R"(\x)", name(v), " ",
            " ", clamp32(s.nvalues), clamp32(count), 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Too many shock values", err);
    }
    modelaccess::WriteRequest rq;
    rq.caller = settings_.caller;
    rq.csvctp = "cs";
    rq.number = cs;
    rq.writeTo = "arr-nogaps";
    rq.outArray = r_.shock;
    rq.dimOutArray = clamp32(static_cast<std::int64_t>(r_.shock.size()));
    // One past the free gap, the same place that value gives for i = 1. The copy has no gaps, so
    // the numbers follow in order from there.
    rq.outArrayStartPos = clamp32(static_cast<std::int64_t>(r_.total) + s.ncsh + 1);
    rq.selection.useArgInfo = 1;
    rq.selection.argSetNo = cset;
    rq.selection.argEltNo = celt;
    rq.selection.numSubsetsToSearch = sys_.subsets.count;
    modelaccess::pqwcvva(rq, err);
    if (kTrace.failed(err)) return;
    command::cmexwd(";", end, end, 0, s.id, err);
    if (kTrace.failed(err)) return;
}

void ShockRun::closeFile()
{
    // Makes repeated calls harmless: the text file path closes the file itself, and the closing
    // call at the end of the run then finds nothing to do.
    if (!unitOpen_) return;
    // Errors on closing go to a message object of their own, so they cannot replace the error that
    // made the run end.
    ErrMsg ignore;
    services::clseq(unit_, "keep", ignore);
    services::zvunit("end", unit_, ignore);
    unitOpen_ = false;
    unit_ = 0;
    openName_.clear();
}

// Returns true with unit_ ready for reading. On false err is set. Any other file is closed first,
// so at most one shock file is open at a time.
bool ShockRun::openFile(const std::string& file, bool headerArray, ErrMsg& err)
{
    // The open Header Array file serves again only for the same file, as written.
    if (headerArray && unitOpen_ && !openName_.empty() && command::sameFileName(openName_, file, 1)) return true;
    closeFile();
    services::zvunit("new", unit_, err);
    if (kTrace.failed(err)) return false;
    int echo = 0;
    services::zveci(echo, err);
    if (kTrace.failed(err)) return false;
    // The echo setting is held at 0 while the file is opened. It is put back before the result is
    // looked at, so a failed opening leaves it as it was.
    services::zvseci(0);
    int opened = 0;
    services::opflpn(unit_, file, "old", headerArray ? "unformatted" : "formatted", opened, err);
    services::zvseci(echo);
    if (err.isError() || opened == 0) {
        // The unit number is given back and unit_ cleared. unitOpen_ is still false here, so
        // closeFile will not try to release it again.
        ErrMsg ignore;
        services::zvunit("end", unit_, ignore);
        unit_ = 0;
        if (err.isError()) kTrace.trace();
        else kTrace.fail("E-Shock file not opened", err);
        return false;
    }
    unitOpen_ = true;
    // The name is remembered as it was passed in, after quotes and the root have been dealt with,
    // because that is the form the next statement is compared in.
    if (headerArray) openName_ = file;
    return true;
}

// Reads the values from a text file, a Header Array or a slice of one. The head is looked at
// first, so a count that differs is found before the values are read where that is possible. A
// text file is closed within the call, while a Header Array file stays open for the next
// statement.
void ShockRun::fileValues(Statement& s, std::int32_t position, ErrMsg& err)
{
    std::int32_t nameAt = 0, end = 0;
    std::string file = word(s.id, position, nameAt, end, err);
    if (kTrace.failed(err)) return;
    position = end;
    std::int32_t nextAt = 0, nextEnd = 0;
    const std::string next = word(s.id, position, nextAt, nextEnd, err);
    if (kTrace.failed(err)) return;
    std::string header, element;
    // Where the semicolon is looked for in the end. It moves on past the header name, and past the
    // slice element if there is one.
    std::int32_t headerEnd = position;
    if (next.size() > 5 && sameWord(next.substr(0, 6), "header")) {
        // The name may follow the word without a blank. In that case it is the rest of this word
        // and starts six letters further on; otherwise it is the next word.
        std::string quoted = next.substr(6);
        std::int32_t quotedAt = nextAt + 6;
        headerEnd = nextEnd;
        if (quoted.empty()) {
            quoted = word(s.id, nextEnd, quotedAt, headerEnd, err);
            if (kTrace.failed(err)) return;
        }
        const auto inQuotes = [](const std::string& w, std::size_t longest) {
            // At least one letter between the quotes and no more than the longest name allowed:
            // with a limit of 4, words of 3 to 6 characters pass, quotes included.
            return w.size() >= 3 && w.size() <= longest + 2 && w.front() == '"' && w.back() == '"';
        };
        if (!inQuotes(quoted, 4)) {
            if (!mark(s.id, quotedAt, err)) return;
            services::zvto1(" Incorrect syntax for header name [%t]", quoted, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E - Syntax error reading CMF shock statement", err);
        }
        header = services::padded(quoted.substr(1, quoted.size() - 2), 4);
        std::int32_t sliceAt = 0, sliceEnd = 0;
        const std::string slice = word(s.id, headerEnd, sliceAt, sliceEnd, err);
        if (kTrace.failed(err)) return;
        // Any other word is left alone, and headerEnd stays in front of it, so the check for the
        // semicolon meets it later.
        if (sameWord(slice, "slice")) {
            std::int32_t elementAt = 0;
            const std::string e = word(s.id, sliceEnd, elementAt, headerEnd, err);
            if (kTrace.failed(err)) return;
            if (!inQuotes(e, 12)) {
                if (!mark(s.id, elementAt, err)) return;
                services::zvto1(" Incorrect syntax for slice element name [%t]", e, 0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E - Syntax error reading CMF shock statement", err);
            }
            element = e.substr(1, e.size() - 2);
        }
    }
    const bool headerArray = !header.empty();

    // The name: quotes dropped, "<cmf>" replaced by the Command file's root.
    services::zvomq(file, err);
    if (kTrace.failed(err)) return;
    // Widened with blanks so that there is room for the Command file's root, which may be longer
    // than the text it replaces. The blanks are cut off again before the file is opened.
    file.resize(std::max<std::size_t>(file.size(), command::kMaxRebuiltName), ' ');
    int isCmf = 0, rootLength = 0;
    std::string root(command::kMaxRebuiltName, ' ');
    command::pqcmrt(isCmf, root, rootLength, err);
    if (kTrace.failed(err)) return;
    command::zvreps("cmf", 1, root.substr(0, static_cast<std::size_t>(std::max(rootLength, 1))), file, err);
    if (kTrace.failed(err)) return;
    file = std::string(trimmedView(file));
    if (!openFile(file, headerArray, err)) return;

    // With total 10 and ncsh 3 this is 14, the position of the statement's first value.
    const std::int64_t start = static_cast<std::int64_t>(r_.total) + s.ncsh + 1;
    const std::int64_t room = static_cast<std::int64_t>(r_.shock.size()) - start + 1;
    harray::Sizes7 sizes = harray::kOnes7;
    std::int64_t found = 0;
    // Too many values for the room: not read, and reported as a count that differs.
    const auto roomFor = [&](std::int64_t n) -> int {
        if (n <= room) return 1;
        if (n > s.nvalues) return 0;
        // Reached if the numbers fit the count but not the room. statement has checked room for
        // nvalues, so this can only mean that the bookkeeping has gone wrong.
        kTrace.internal("E-MMSHK/NTEMP/NEXTRA problem 1", err);
        return -1;
    };
    // Ends with the last value the statement needs, so the readers get a span that does not reach
    // further up the array. For a start of 14 and 8 values it covers positions 1 to 21.
    const std::span<float> area = r_.shock.first(static_cast<std::size_t>(start - 1 + std::max<std::int64_t>(0, std::min(room, s.nvalues))));
    if (headerArray && element.empty()) {
        std::int32_t present = 0;
        harray::ps4bfsbs(unit_, header, present, err);
        if (kTrace.failed(err)) return;
        if (present == 0) {
            say(R"~( Header "%s" not found on shock file \n "%t")~", R"(\x)", R"(\x)", trimmedView(header), file, " ", 0, 0,
                0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E - Header not found on shock file", err);
        }
        std::string kind(2, ' ');
        std::int32_t ndim = 0, total = 0;
        harray::hahmd7(unit_, header, 1, 1, 1, "r", kind, ndim, sizes, total, err);
        if (kTrace.failed(err)) return;
        found = total;
        const int fits = roomFor(found);
        if (fits < 0) return;
        // The numbers are read only when the count is exactly right. Otherwise the array is left
        // alone and the difference is reported further down.
        if (fits > 0 && found == s.nvalues) {
            std::string longName(70, ' ');
            harray::gtrvad(unit_, header, area, "SHOCK", clamp32(start), sizes, 7, longName, 0, err);
            if (kTrace.failed(err)) return;
        }
    } else if (headerArray) {
        std::int32_t argNo = 0, done = 0, short_ = 0;
        std::string longName(70, ' '), message(80, ' ');
        harray::gtrslc(unit_, header, services::padded(element, 12), argNo, 0, area, "SHOCK", clamp32(start), sizes,
                       longName, done, short_, message, err);
        if (kTrace.failed(err)) return;
        // A slice that is too long or too short for the area is not an error yet. It goes on to
        // the comparison of counts, which gives a clearer message.
        if (done == 0 && short_ == 0) {
            if (!mark(s.id, headerEnd, err)) return;
            services::zvto1("%t", trimmedView(message), 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E - error reading slice of header array", err);
        }
        found = 1;
        for (std::int32_t d : sizes) found *= d;
    } else {
        std::string type(80, ' ');
        std::int32_t nsizes = 0;
        harray::txhmd2(unit_, 0, type, nsizes, sizes, err);
        // Looking at the head has moved the file on, and the reading below begins with the head
        // again, so the file has to go back to its start.
        if (!err.isError()) services::zvrew(unit_, err);
        if (err.isError()) {
            closeFile();
            return kTrace.trace();
        }
        found = 1;
        // nsizes is held between 0 and 7, so the product stays within the array of sizes. With
        // none given the count is 1.
        for (std::int32_t d = 0; d < std::clamp(nsizes, 0, 7); ++d) found *= sizes[static_cast<std::size_t>(d)];
        const int fits = roomFor(found);
        if (fits < 0) return closeFile();
        if (fits > 0 && found == s.nvalues) {
            harray::RealTextTransfer t;
            t.storage = 'v';
            t.knownSizes = 0;
            t.vector = r_.shock.subspan(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(found));
            t.vectorSetting = "SHOCK";
            std::int32_t done = 0;
            harray::rwr7tx("r", unit_, t, done, err);
            // Taken over for the check of the shape below, after the file itself has been closed.
            sizes = t.sizes;
            closeFile();
            if (err.isError() || done == 0) return kTrace.fail("E-Error reading shocks (text file case)", err);
        } else {
            closeFile();
        }
    }

    if (found != s.nvalues) {
        if (!mark(s.id, s.valueAt, err)) return;
        if (!element.empty()) {
            say(R"~(\n Expected %i values in slice "%t" at header "%t")~", R"(\x)", R"(\x)", element,
                trimmedView(header), " ", clamp32(s.nvalues), 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            say(R"~(    on file "%t" but found %i.)~", R"(\x)", R"(\x)", file, " ", " ", clamp32(found), 0, 0.0f, 0.0f,
                err);
        } else if (headerArray) {
            say(R"~(\n Expected %i values at header "%t" on file "%t" but found %i.)~", R"(\x)", R"(\x)",
                trimmedView(header), file, " ", clamp32(s.nvalues), clamp32(found), 0.0f, 0.0f, err);
        } else {
            say(R"~(\n Expected %i values on shock file "%t" but found %i.)~", R"(\x)", R"(\x)", file, " ", " ",
                clamp32(s.nvalues), clamp32(found), 0.0f, 0.0f, err);
        }
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Error reading shocks", err);
    }
    // A NaN passes every comparison and an infinity every sum: read from a
    // Header Array file (a text file's reader refuses them itself) either
    // would reach the solve and stop the simulation as an arithmetic problem.
    if (headerArray) {
        for (std::int64_t k = 0; k < found; ++k) {
            // area starts at the beginning of the store and not at this statement, hence the
            // offset by start.
            const float value = area[static_cast<std::size_t>(start - 1 + k)];
            if (std::isfinite(value)) continue;
            if (!mark(s.id, s.valueAt, err)) return;
            say(R"(\n \%\% Value number %i read from header '%t')", R"(\n    of shock file '%t')", R"(\x)",
                trimmedView(header), file, " ", clamp32(k + 1), 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvto2r("    is %r, which is not a finite number.", R"(\x)", " ", " ", value, 0.0f, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Value read is not a finite number", err);
        }
    }

    // The shape, when the values cover the whole variable and form an array.
    const std::int32_t v = s.v;
    std::int32_t above1 = 0;
    for (std::int32_t d : sizes) above1 += d >= 2 ? 1 : 0;
    // One dimension of 2 or more makes a plain vector, which is taken in component order whatever
    // the arguments of the variable. A vector of 30 thus serves a variable of 10 by 3, while a 3
    // by 10 array has two such dimensions and has its shape compared.
    if ((s.selectFrom || s.ncsh == sys_.components[at(v)]) && above1 > 1) {
        harray::Sizes7 expected = harray::kOnes7;
        std::int64_t first = 0;
        for (std::int32_t w = 1; w < v; ++w) first += sys_.argCounts[at(w)];
        for (std::int32_t a = 1; a <= std::min(sys_.argCounts[at(v)], 7); ++a)
            expected[at(a)] = sys_.sets.sizes[at(sys_.argSets[at(first + a)])];
        bool same = false, exact = false;
        harray::Sizes7 fileSizes = sizes;
        // The expected sizes are padded with ones to seven, like those of the file. If the shapes
        // do not agree the values could belong to other components, so the statement is refused
        // even though the count is right.
        harray::zvchmd2(expected, 7, fileSizes, element.empty() ? "data " : "slice", same, exact, err);
        if (kTrace.failed(err)) return;
        if (!same) {
            manref::manreftt("zkd3.5.8", R"( [See section 5.8 of ZKD-3.]\n)", err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Error reading shocks", err);
        }
    }
    // After a header the semicolon must follow the header part; for a text file it must follow the
    // file name. The values have been read already, but a failure here still ends the run.
    command::cmexwd(";", headerArray ? headerEnd : position, end, 0, s.id, err);
    if (kTrace.failed(err)) return;
}

// Reads numbers word by word up to the semicolon. One word may stand for several equal values. Too
// many and too few are both errors, so on success exactly nvalues positions have been filled.
void ShockRun::valueList(Statement& s, std::int32_t position, ErrMsg& err)
{
    std::int64_t count = 0;
    while (true) {
        std::int32_t wAt = 0, end = 0;
        const std::string w = word(s.id, position, wAt, end, err);
        if (kTrace.failed(err)) return;
        position = end;
        if (w == ";") {
            if (count >= s.nvalues) return;
            if (!mark(s.id, wAt, err)) return;
            say(R"(\n Expected to find %i shock values for '%t', but found only %i.)", R"(\x)", R"(\x)", name(s.v), " ",
                " ", clamp32(s.nvalues), clamp32(count), 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            // A single number for several components is the usual sign that one shock was meant
            // for them all, so the message points to "uniform".
            if (count == 1) {
                say(R"~(  If you want the specified %i components of "%t" to have the)~",
                    R"(\n  same shock, use the word "uniform" as in\n   "shock x = uniform 5 ;" .)", R"(\x)", name(s.v),
                    " ", " ", clamp32(s.nvalues), 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                manref::manreftt("zkd3.5.5.4b", "[See sections 5.5 and 5.5.1 of ZKD-3.]", err);
                if (kTrace.failed(err)) return;
            }
            return kTrace.fail("E-Too few shock values", err);
        }
        int ok = 0, errorPos = 0;
        std::int32_t repeat = 0;
        float x = 0.0f;
        std::string reason(80, ' ');
        services::zvctmr(w, ok, repeat, x, reason, errorPos, err);
        if (kTrace.failed(err)) return;
        if (ok == 0) {
            if (!mark(s.id, wAt, err)) return;
            say(R"~(\n Shock value input "%t" not as expected. [Error mesage is:\n    %t])~", R"(\x)", R"(\x)", w,
                trimmedView(reason), " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-problem converting string to real(s) in shock command [2]", err);
        }
        // Tested before anything is written, which keeps the values inside the room that was
        // checked. With 4 of 6 values read, a word standing for 3 more gives 7 and is refused.
        if (count + repeat > s.nvalues) {
            if (!mark(s.id, wAt, err)) return;
            say(R"(\n Expected to find %i shock values for '%t', but found at least %i.)", R"(\x)", R"(\x)", name(s.v),
                " ", " ", clamp32(s.nvalues), clamp32(count + repeat), 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Too many shock values", err);
        }
        for (std::int32_t j = 0; j < repeat; ++j) value(s, ++count) = x;
    }
}

// After "select from" the values cover the whole variable; this moves those of the shocked
// components to places 1 to ncsh. Without it there is nothing to do, since the values were read in
// that order.
void ShockRun::select(Statement& s, ErrMsg& err)
{
    if (!s.selectFrom) return;
    if (s.which == 's') {
        if (s.ncsh != s.number) return kTrace.internal("E-Expect NCSH=NUMBER", err);
        // Gathered through the free positions, then placed in the order of COMP.
        for (std::int32_t i = 1; i <= s.ncsh; ++i) r_.shock[at(r_.total + i)] = value(s, comp_[at(i)]);
        // Going by way of the gap matters when the components are not in rising order. For
        // components 3 and 1 of the values 10, 20, 30, moving in place would give 30 and 30,
        // because value 1 is overwritten first; through the gap it gives 30 and 10. The gap is set
        // back to zero on the way.
        for (std::int32_t i = 1; i <= s.ncsh; ++i) {
            value(s, i) = r_.shock[at(r_.total + i)];
            r_.shock[at(r_.total + i)] = 0.0f;
        }
        return;
    }
    if (s.which != 'a') return kTrace.internal("E-Unexpected WHICH", err);
    // The whole variable is shocked, so each value is already in its place.
    if (s.ncsh >= s.nvalues) return;
    const std::span<const std::int32_t> e = exogenous(s.v, err);
    if (kTrace.failed(err)) return;
    if (static_cast<std::int64_t>(e.size()) < s.ncsh) return kTrace.internal("E-EXOLIS problem", err);
    // The move below relies on a list that rises strictly and stays within the values read. With
    // components 2, 4 and 5 out of 10, 20, 30, 40, 50 the result is 20, 40, 50.
    for (std::int32_t i = 1; i <= s.ncsh; ++i)
        if (e[at(i)] < 1 || e[at(i)] > s.nvalues || (i > 1 && e[at(i)] <= e[at(i - 1)]))
            return kTrace.internal("E-EXOLIS problem", err);
    // e(i) >= i: moving in increasing order reads each source before it is overwritten.
    for (std::int32_t i = 1; i <= s.ncsh; ++i) value(s, i) = value(s, e[at(i)]);
}

// Prints the values as the user gave them, after selection but before conversion, so they can be
// compared with the Command file. The converted shocks are printed separately by convert.
void ShockRun::echo(const Statement& s, ErrMsg& err)
{
    if (s.ncsh <= 0) return;
    std::string_view heading;
    if (s.key->word == "final_level") heading = "Final Level values:";
    else if (s.key->word == "change") heading = "Change values:";
    else if (s.key->word == "percent_change") heading = "Percent_change values:";
    else if (s.rate) heading = R"(Rate\% values:)";
    if (!heading.empty()) {
        services::zvto(heading, err);
        if (kTrace.failed(err)) return;
    }
    // One or two values are listed anyway. The bits are compared, so 0 and minus 0 count as
    // different and a value is shown as common to all only if it is exactly so.
    bool equal = s.ncsh > 2;
    for (std::int32_t i = 2; i <= s.ncsh && equal; ++i)
        equal = std::bit_cast<std::uint32_t>(r_.shock[at(r_.total + s.ncsh + i)]) ==
                std::bit_cast<std::uint32_t>(r_.shock[at(r_.total + s.ncsh + 1)]);
    if (equal) {
        say("  All %i are equal to %r.", R"(\x)", R"(\x)", " ", " ", " ", s.ncsh, 0, r_.shock[at(r_.total + s.ncsh + 1)],
            0.0f, err);
    } else if (s.ncsh > 200 && services::pqdebg()(kDebugListManyShocks) == 0) {
        // More than 200 differing values are not listed unless the debug switch asks for it.
        services::zvto1("  [Values not echoed - more than %i of them]", " ", 200, err);
    } else {
        services::zvtoar("t", 0, clamp32(static_cast<std::int64_t>(r_.shock.size())), r_.shock,
                         r_.total + s.ncsh + 1, s.ncsh, 1, err);
    }
    if (kTrace.failed(err)) return;
}

// Replaces each value by a shock of the kind the variable has: a change for kind c, a percentage
// change for kind p. The pre-simulation level is looked up before the form is considered, so a
// variable without one is refused for each form that comes here. combine and store rely on the
// values being shocks afterwards.
void ShockRun::convert(Statement& s, ErrMsg& err)
{
    const std::int32_t v = s.v;
    std::int32_t found = 0, nv = 0;
    services::gicfd(name(v), m_.variables, m_.vcNames, 1, m_.variables, found, nv, err);
    if (kTrace.failed(err)) return;
    if (found == 0) return kTrace.internal("E-Error finding non-condensed number", err);
    // Says where the level comes from: above 0 it is the number of a coefficient, -1 goes with a
    // fixed number kept as text, and 0 means there is no level to use.
    const std::int32_t k = m_.vcLevel[at(nv)];
    const std::string_view levelsName = trimmedView(std::string_view(sys_.levels[at(v)]).substr(0, 12));
    const bool noLevelsName = services::isBlank(levelsName);
    const char form = s.rate ? 'r' : s.key->form;

    std::vector<float> levels;
    float single = 0.0f;
    if (k > 0) {
        // The coefficient exists but has not been evaluated, so its numbers would mean nothing.
        if (m_.csCalculated[at(k)] != 'y') {
            const std::string message =
                "E-Values of coeff " + std::string(trimmedView(m_.csNames[at(k)])) + " not calculated";
            return kTrace.internal(message, err);
        }
        std::int64_t size = 1;
        for (std::int32_t a = 1; a <= sys_.argCounts[at(v)]; ++a) {
            // The variable's argument sets follow one another in CVCSTN.
            std::int64_t first = 0;
            for (std::int32_t w = 1; w < v; ++w) first += sys_.argCounts[at(w)];
            // The number of components as the product of the set sizes, for instance 10 times 3 is
            // 30. For a variable without arguments it stays 1.
            size *= sys_.sets.sizes[at(sys_.argSets[at(first + a)])];
        }
        std::vector<std::int32_t> icmem;
        if (!services::tryAllocate(levels, std::max<std::int64_t>(1, size), 0.0f) ||
            !services::tryAllocate(icmem, 1, 0))
            return kTrace.noMemory(err);
        modelaccess::ssctri(k, levels, icmem, err);
        if (kTrace.failed(err)) return;
    } else if (k == -1 && noLevelsName) {
        int ok = 0;
        // One number serves as the level of each component of the variable.
        services::zvchtr(trimmedView(m_.vcLevelText[at(nv)]), ok, single, err);
        if (kTrace.failed(err)) return;
        if (ok == 0) return kTrace.internal("E-VCLEVC conversion error", err);
    } else if (k < 0) {
        return kTrace.internal("E-VCLEV/CVCLVN problem", err);
    } else {
        if (noLevelsName) {
            services::zvto1(R"~(\n \%\% No levels values have been specified for variable "%t".\n  This linear variable is not associated with a\n    levels variable, and there is no ORIG_LEVEL\n     qualifier in its declaration.)~",
                            name(v), 0, err);
        } else {
            services::zvto2(R"~(\n \%\% The values of the coefficient "%t" giving the levels   values assocated with linear variable "%t" are not available.)~",
                            R"(\x)", levelsName, name(v), 0, 0, err);
        }
        if (kTrace.failed(err)) return;
        const std::string_view which = form == 'l' ? "final_level" : form == 'c' ? "change" : form == 'p' ? "percent_change" : "";
        if (form == 'r') services::zvto(R"(  Hence the corresponding "rate\%" statement is not allowed.)", err);
        else services::zvto1(R"(  Hence the corresponding "%t" statement is not allowed.)", which, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Values of coeff not available", err);
    }

    const char kind = m_.kinds[at(v)];
    if (kind != 'c' && kind != 'p') return kTrace.unexpected("CVCTP: ", std::string(1, kind), err);
    // A rate statement ends in a percentage change, which a variable of kind c cannot take.
    if (kind == 'c' && form == 'r') {
        services::zvto1(R"~(\n \%\% Change variables such as "%t" are not allowed in\n    Rate\% shock statements.)~",
                        name(v), 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Change variables not allowed with Rate%", err);
    }
    const bool additional = s.key->kind == 'a';
    // Taken before combine changes any letters, so that the shock a component already has can be
    // found in the store.
    if (additional) prefixCounts(v);
    for (std::int32_t i = 1; i <= s.ncsh; ++i) {
        const std::int32_t c = comp_[at(i)];
        const double x = static_cast<double>(value(s, i));
        // The coefficient holds the whole variable, so it is indexed by the component number c and
        // not by the place i in the statement.
        double L = k > 0 ? static_cast<double>(levels[at(c)]) : static_cast<double>(single);
        // An additional shock moves the level by the shock the component already has.
        if (additional && letter(v, c) == 'A') {
            const double old = static_cast<double>(r_.shock[at(s.csofar + prefix_[static_cast<std::size_t>(c)])]);
            // For a level of 50 and an earlier shock of 10 percent the starting point is 55. An
            // achange of 5.5 then becomes 10 percent, which combine compounds with the first to
            // 21.
            L = kind == 'c' ? L + old : L * (1.0 + old / 100.0);
        }
        double shock = x;
        if (kind == 'c') {
            // For a level of 50, a final level of 55 gives a change of 5, and a percentage change
            // of 10 gives 5 as well. Form c is a change already and is kept.
            if (form == 'l') shock = x - L;
            else if (form == 'p') shock = x * L / 100.0;
        } else if (form == 'r') {
            // Written as a negation so that a level that is not a number is refused too, as it
            // would fail any comparison.
            if (!(L > 0.0)) {
                say(R"(\n \%\% A pre-simulation value in this Rate\% shock is zero or negative.\n  This is not allowed. [Pre-sim value is %r.])",
                    R"(\x)", R"(\x)", " ", " ", " ", 0, 0, static_cast<float>(L), 0.0f, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Pre-sim value must be positive for Rate%", err);
            }
            // The level is a power, one plus the rate, so L - 1 is the rate. For a power of 1.25
            // and a value of 20, the rate of 25 percent rises by a fifth to R = 30.
            const double R = (1.0 + x / 100.0) * 100.0 * (L - 1.0);
            if (R <= -100.0) {
                say(R"(\n \%\% A post-simulation rate in this Rate\% shock is negative\n  and larger than 100. This is not allowed.\n  [Pre-sim power is %r, Post-sim ad valorem rate would be %r.])",
                    R"(\x)", R"(\x)", " ", " ", " ", 0, 0, static_cast<float>(L), static_cast<float>(R), err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Post-sim rate out of range in Rate% case", err);
            }
            // Goes back from the new rate to the percentage change in the power. With R = 30 and L
            // = 1.25 it is (1.30 - 1.25) * 100 / 1.25 = 4.
            shock = (R / 100.0 + 1.0 - L) * 100.0 / L;
        } else if (form == 'l' || form == 'c') {
            if (L != 0.0) {
                // With a level of 50, a final level of 55 and a change of 5 both give 10 percent.
                // A percentage change given for a variable of kind p does not come here and keeps
                // its value.
                shock = form == 'l' ? (x - L) * 100.0 / L : x * 100.0 / L;
            } else if (x == 0.0) {
                // No percentage moves a level away from zero, but if the target or the change is
                // zero as well, nothing has to move and a shock of zero is right.
                shock = 0.0;
            } else {
                // The component's text with the levels' name in place of the variable's.
                std::string text(128, ' ');
                std::int32_t length = 0;
                zvcta2(v, c, sys_.objects(), sys_.sets, ",", true, text, length, err);
                if (kTrace.failed(err)) return;
                const std::string_view full = std::string_view(text).substr(0, static_cast<std::size_t>(std::max(0, length)));
                const std::string_view coefficient = k > 0 ? trimmedView(m_.csNames[at(k)]) : name(v);
                std::string shown(coefficient);
                if (sys_.argCounts[at(v)] > 0) {
                    const std::size_t open = full.find('(');
                    if (open == std::string_view::npos) return kTrace.internal("E-Problem converting component to string", err);
                    // Joins the coefficient's name to the argument part of the component text, so
                    // the message names the exact entry that is zero.
                    shown += full.substr(open);
                }
                say(R"~(\n \%\% Coefficient "%t" corresponding to linear variable "%t".\n  Original levels value of %t is zero.)~",
                    R"(\x)", R"(\x)", coefficient, name(v), shown, 0, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
                say("  Cannot %t %r via a %t.", R"(\x)", R"(\x)", form == 'l' ? "move to levels value" : "change value by",
                    "percentage-change shock", " ", 0, 0, static_cast<float>(x), 0.0f, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail(form == 'l' ? "E-LEVEL not possible via %-change shock"
                                               : "E-CHANGE not possible via %-change shock",
                                   err);
            }
        }
        // The arithmetic is done in double and rounded once, here.
        value(s, i) = static_cast<float>(shock);
    }
    services::zvto(kind == 'c' ? "Shock values (changes):" : "Shock values (percent changes):", err);
    if (kTrace.failed(err)) return;
    if (s.ncsh > 200 && services::pqdebg()(kDebugListManyShocks) == 0)
        services::zvto1("  [Values not echoed - more than %i of them]", " ", 200, err);
    else
        services::zvtoar("t", 0, clamp32(static_cast<std::int64_t>(r_.shock.size())), r_.shock,
                         r_.total + s.ncsh + 1, s.ncsh, 1, err);
    if (kTrace.failed(err)) return;
}


// Deals with components that already have a shock. An additional shock is compounded with or added
// to the stored one; a target shock replaces it. Those components then leave the statement, and
// what remains is new and goes to store as for a plain shock.
void ShockRun::combine(Statement& s, ErrMsg& err)
{
    const std::int32_t v = s.v;
    const bool additional = s.key->kind == 'a';
    const char upper = additional ? 'A' : 'T';
    const char kind = m_.kinds[at(v)];
    // New components carry N at this point and are not counted, so the counts point to the stored
    // values. The second loop changes the letters, after which these counts no longer hold.
    prefixCounts(v);
    for (std::int32_t i = 1; i <= s.number; ++i) {
        const std::int32_t c = comp_[at(i)];
        if (letter(v, c) != upper) continue;
        const float x = value(s, i);
        // A reference into the store itself: the change below takes effect at once, and the
        // component needs no new position.
        float& old = r_.shock[at(s.csofar + prefix_[static_cast<std::size_t>(c)])];
        if (additional) {
            if (kind == 'p') {
                // Percentage changes are compounded, not added: 10 and then 10 gives 1.1 * 1.1 -
                // 1, which is 21 percent.
                old = static_cast<float>(((1.0 + static_cast<double>(old) / 100.0) *
                                              (1.0 + static_cast<double>(x) / 100.0) -
                                          1.0) *
                                         100.0);
            } else if (kind == 'c') {
                // Plain changes add up: 5 and then 3 gives 8.
                old = static_cast<float>(static_cast<double>(old) + static_cast<double>(x));
            } else {
                services::zvto1(R"(\n \%\% ashock only allowed for change and percentage-change variables.\n  Hence not allowed for variable '%t'.)",
                                name(v), 0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Invalid ashock statement", err);
            }
            say(R"~((Accumulated shock for component number %i of\n  variable "%t" is %r.))~", R"(\x)", R"(\x)", name(v),
                " ", " ", c, 0, old, 0.0f, err);
        } else {
            old = x;
            say(R"~((Target shock of %r for component number %i of\n  variable "%t" overrides other shock to this.))~",
                R"(\x)", R"(\x)", name(v), " ", " ", c, 0, x, 0.0f, err);
        }
        if (kTrace.failed(err)) return;
    }
    // The components shocked before leave the statement; the new ones move down.
    std::int32_t kept = 0;
    for (std::int32_t i = 1; i <= s.number; ++i) {
        const std::int32_t c = comp_[at(i)];
        char& l = letter(v, c);
        if (l == upper) {
            // The value is in the store already, so the capital goes back to the ordinary letter
            // and the component is dropped from the list.
            l = s.key->letter;
        } else if (l == 'N') {
            l = s.key->letter;
            ++kept;
            // kept is never ahead of i, so the list can be shortened in place without losing a
            // number still to be read.
            comp_[at(kept)] = c;
            // value still uses the old ncsh, so ncsh may not be changed before this loop ends.
            // With total 10, ncsh 5 and 2 kept, the numbers come from 16 to 20, wait in 11 and 12,
            // and end in 13 and 14.
            r_.shock[at(r_.total + kept)] = value(s, i);
        } else {
            return kTrace.internal("E-Expect SSET equal to N", err);
        }
    }
    // Through the free positions, so that the values start again after the new NCSH.
    s.ncsh = kept;
    s.number = kept;
    for (std::int32_t i = 1; i <= kept; ++i) value(s, i) = r_.shock[at(r_.total + i)];
    // Leaves the gap as statement set it up, with zeros in it.
    for (std::int32_t i = 1; i <= kept; ++i) r_.shock[at(r_.total + i)] = 0.0f;
}

// Inserts the statement's values into the block of its variable and adds them to the total. The
// store stays ordered by variable and, within a variable, by component. The letters of the new
// components must be final by now, as the merge and the checks depend on them.
void ShockRun::store(Statement& s, ErrMsg& err)
{
    const std::int32_t v = s.v;
    if (s.ncsh != s.number) return kTrace.internal("E-Expect NCSH=NUMBER version 2", err);
    // Nothing to store (the automatically shocked variable without exogenous components).
    if (s.ncsh == 0) return;
    // If the statement covers all the exogenous components, none can be left that was shocked
    // earlier.
    if (cl_.exo[at(v)] == s.ncsh && s.orshkc != 0) return kTrace.internal("E-Expect ORSHKC=0", err);
    // The later variables move up by NCSH, from the top down.
    const std::int64_t blockEnd = s.csofar + s.orshkc;
    // Working downwards keeps a value from being overwritten before it has moved. The highest one
    // lands on total + ncsh, just below the statement's own values, so the gap is exactly wide
    // enough.
    for (std::int64_t p = r_.total; p > blockEnd; --p) r_.shock[at(p + s.ncsh)] = r_.shock[at(p)];
    bool increasing = true;
    for (std::int32_t i = 2; i <= s.ncsh && increasing; ++i) increasing = comp_[at(i)] > comp_[at(i - 1)];
    // The first values of a variable, already in order, need no merge and can be copied as they
    // stand.
    if (increasing && s.orshkc == 0) {
        for (std::int32_t i = 1; i <= s.ncsh; ++i) r_.shock[at(s.csofar + i)] = value(s, i);
    } else {
        // A merge from the top: every component of the variable, highest
        // first, takes its new value or its old one, so the block stays in
        // component order without counting below each component.
        const std::int32_t ncp = sys_.components[at(v)];
        for (std::int32_t i = 1; i <= s.ncsh; ++i) place_[static_cast<std::size_t>(comp_[at(i)])] = i;
        // For a block starting after position 10 with components 2 and 5 stored and 3 new, dest is
        // 13 and old is 12. Component 5 moves from 12 to 13, component 3 goes to 12, component 2
        // stays at 11, and both end at 10.
        std::int64_t dest = blockEnd + s.ncsh;
        std::int64_t old = blockEnd;
        for (std::int32_t c = ncp; c >= 1; --c) {
            const std::int32_t i = place_[static_cast<std::size_t>(c)];
            if (i > 0) {
                // Cleared at once, which leaves the array at zero for the next statement.
                place_[static_cast<std::size_t>(c)] = 0;
                if (dest <= s.csofar) return kTrace.internal("E-SHKPOS problem", err);
                r_.shock[at(dest--)] = value(s, i);
            } else if (shocked(letter(v, c))) {
                // An old value is due for this component. Reaching the start of the block too soon
                // means the letters show more shocks than the counts do.
                if (old <= s.csofar || dest <= s.csofar) return kTrace.internal("E-SHKPOS problem", err);
                r_.shock[at(dest--)] = r_.shock[at(old--)];
            }
        }
        // Both have to come out exactly at the start of the block. Anything else means that
        // letters and counts disagree and values are misplaced.
        if (dest != s.csofar || old != s.csofar) return kTrace.internal("E-SHKPOS problem", err);
    }
    // The count from the choice of components must equal the old shocks plus those just inserted;
    // later statements find their block from it.
    if (s.orshkc + s.ncsh != r_.counts[at(v)]) return kTrace.internal("E-TPSHK error", err);
    if (!(increasing && s.orshkc == 0)) {
        // Each value must stand where the letters below its component say.
        prefixCounts(v);
        for (std::int32_t i = 1; i <= s.ncsh; ++i) {
            const float placed = r_.shock[at(s.csofar + prefix_[static_cast<std::size_t>(comp_[at(i)])])];
            // The bits are compared so that the test means an exact copy, which holds even for a
            // value that is not a number.
            if (std::bit_cast<std::uint32_t>(placed) != std::bit_cast<std::uint32_t>(value(s, i)))
                return kTrace.internal("E-Problem inserting shocks", err);
        }
    }
    // Comes last because value depends on the total: raised any earlier, it would make the checks
    // above read from the wrong place.
    r_.total += s.ncsh;
}

// Completes the result. With statements, the component list is built from the letters. Without
// them, either a single zero shock is put in for a closure analysis or the run fails.
void ShockRun::finish(bool any, ErrMsg& err)
{
    if (!any) {
        if ((settings_.caller == "pq" || settings_.caller == "hs") && settings_.closureAnalysis) {
            // Wipes the count of an automatic shock too, since the single zero shock is to be the
            // only one.
            for (std::int32_t v = 1; v <= sys_.count; ++v) r_.counts[at(v)] = 0;
            for (std::int32_t v = 1; v <= sys_.count; ++v) {
                if (cl_.exo[at(v)] <= 0) continue;
                if (r_.shock.empty()) {
                    services::incpar(1, 0, "MMSHK", err);
                    return kTrace.report(err);
                }
                const std::int32_t ncp = sys_.components[at(v)];
                std::int32_t c = 1;
                if (cl_.exo[at(v)] < ncp) {
                    if (cl_.exLength < 1 || cl_.exList.empty()) return kTrace.internal("E-SKIP/TEXLIS problem", err);
                    // The first entry of the list belongs to this variable: the ones before it
                    // have no exogenous components and so no entries.
                    c = cl_.exList[0];
                }
                r_.counts[at(v)] = 1;
                r_.listLength = 0;
                // A variable with one component is shocked as a whole, so no list entry is needed
                // to say which component is meant.
                if (ncp > 1) {
                    if (r_.list.empty()) {
                        services::incpar(1, 0, "MMLIST", err);
                        return kTrace.report(err);
                    }
                    r_.listLength = 1;
                    r_.list[0] = c;
                }
                // A shock of zero makes the result complete without moving the variable.
                r_.shock[0] = 0.0f;
                r_.total = 1;
                services::zvto(" [No shock statements so put in one shock of zero.]", err);
                if (kTrace.failed(err)) return;
                services::zvto(" ", err);
                if (kTrace.failed(err)) return;
                return;
            }
            return kTrace.internal("E-Did not find exogenous component", err);
        }
        r_.total = 0;
        services::zvto(R"(\n \%\% There are no "shock" statements in the Command file.\n At least one shock must be specified.)",
                       err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-No shock statements", err);
    }
    for (char& c : shockMap_)
        if (c == 'a' || c == 't') c = 'y';
    // Builds the list from the components marked y, which is why the letters a and t are turned
    // into y first. Any other letter counts as not shocked.
    ssctl('y', 1, shockMap_, sys_.count, sys_.components, 0, r_.counts, "MMLIST", 0, r_.list, r_.listLength, err);
    if (kTrace.failed(err)) return;
    services::zvto(" ", err);
    if (kTrace.failed(err)) return;
}

}  // namespace

// Entry point: runs the statements with a fresh object, so no state is carried over from one call
// to the next except what is in the result. Check err before using the result.
void cmchsh(const ShockModel& model, const ShockClosure& closure, const ShockSettings& settings,
            std::span<std::int32_t> components, ShockResult& result, ErrMsg& err)
{
    ShockRun run(model, closure, settings, components, result);
    run.run(err);
    // Called after success and failure alike, because a Header Array file may still be open from
    // the last statement that used one.
    run.closeFile();
}

}  // namespace closure
