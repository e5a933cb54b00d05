/*
 * Prepares and records the results side of a simulation: which components are retained, which are
 * shocked and by how much, and how the Solution file begins. pqssim drives the work, taking
 * closure lists over the condensed variables and widening them to the result variables, which also
 * include the backsolved ones. In policy closure analysis it first opens a base file, compares the
 * two closures component by component and puts the marker shocks in place of the run's own. State
 * is shared through the run tables, so the order of steps matters, and a step that fails leaves
 * its error in err and stops the rest.
 */
#include "results/simulationsetup.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/pqsubt1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/pqpf1.hpp"
#include "closure/arguments.hpp"
#include "closure/choicemenu.hpp"
#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "closure/environment.hpp"
#include "closure/shockfile.hpp"
#include "command/cmfaccess.hpp"
#include "auxfiles/pointerlists.hpp"
#include "harray/typedio.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "results/cndwork.hpp"
#include "results/resultsetup.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

// One trace serves the helpers as well as pqssim, so a failure found in a helper is handled under
// the same routine name as one found in pqssim itself.
constexpr RoutineTrace kTrace{"PQSSIM"};

// A view of the leading n entries, with n held between 0 and the array's size: for an array of 10,
// n = 12 gives 10 entries and n = -1 gives none. The view owns nothing, so it must not be used
// after the array is reallocated.
template <class T>
[[nodiscard]] std::span<const T> firstOf(const FArray<T>& a, std::int64_t n)
{
    return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// The result variables as the component choices read them.
[[nodiscard]] closure::ChoiceModel resultChoice()
{
    // The argument counts and sets read here are the ones pqbvc1 fills, so this must not be called
    // before pqbvc1 has run.
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    closure::ChoiceModel c;
    c.count = m.numbvc;
    c.names = firstOf(m.bvcnam, m.numbvc);
    c.components = firstOf(m.bvcncp, m.numbvc);
    c.argCounts = firstOf(m.bvcnin, m.numbvc);
    c.argSets = firstOf(m.bvcstn, m.nbvcsn);
    c.setInfo = true;
    c.setNames = {t.numst, firstOf(t.stnm, t.numst)};
    c.subsetInfo = true;
    c.sets = closure::runSetTables();
    c.subsets = closure::runSubsetTables();
    return c;
}

// One choice among the candidates, into counts and list: from the
// Command file's statements of `key`, else at the terminal through the
// menu, asked again in recovery mode while nothing is chosen.
[[nodiscard]] bool choose(const closure::ChoiceModel& model, bool commandFile, std::string_view candidates,
                          std::string_view key, char defaultAction, const closure::ListView& among,
                          const closure::ListView& defaults, std::int32_t mmlist, std::int32_t mmcomp,
                          std::vector<std::int32_t>& counts, std::vector<std::int32_t>& list, std::int32_t& chosen,
                          ErrMsg& err)
{
    // Summed in 64 bits, since it sizes the two maps below, which hold one letter for each
    // component of every variable in the model.
    std::int64_t total = 0;
    for (std::int32_t n : model.components) total += n;
    std::vector<char> candidateMap, chosenMap;
    std::vector<std::int32_t> work;
    // Each buffer gets at least one entry, even for a model with no variables or a limit of zero;
    // the two results are cut back to their true lengths at the end.
    if (!tryAllocate(counts, std::max(1, model.count), 0) || !tryAllocate(list, std::max(1, mmlist), 0) ||
        !tryAllocate(candidateMap, std::max<std::int64_t>(1, total), 'n') ||
        !tryAllocate(chosenMap, std::max<std::int64_t>(1, total), 'n') || !tryAllocate(work, std::max(1, mmcomp), 0)) {
        kTrace.noMemory(err);
        return false;
    }
    // The result writes straight into the caller's counts and list, so both must keep their
    // storage until the choice is finished; they are resized only after that.
    closure::ListOut result{counts, 0, list, "MMLIST"};
    if (commandFile) {
        std::string description = blanks(1);
        closure::cmchss({candidates, key, defaultAction, 80}, model, among, defaults, result, chosen, candidateMap,
                        chosenMap, work, "MMCOMP", description, err);
        if (kTrace.failed(err)) return false;
    } else {
        // The loop is left with success only when something was chosen. An empty choice is asked
        // again in recovery mode and is an error otherwise, so input that cannot be corrected does
        // not loop for ever.
        for (;;) {
            closure::chss(candidates, key, "am1fsLw", model, among, result, chosen, candidateMap, chosenMap, nullptr,
                          80, err);
            if (kTrace.failed(err)) return false;
            if (chosen > 0) break;
            zvto1(R"(\n At least one component must be %s)", std::string(key) + ".", 0, err);
            if (kTrace.failed(err)) return false;
            int recovery = 0;
            zvrec(recovery, err);
            if (kTrace.failed(err)) return false;
            if (recovery == 0) {
                kTrace.fail("E-Unexpected input in non-recovery mode", err);
                return false;
            }
            if (!kTrace.print(" Please respond again.", err)) return false;
        }
    }
    // Drops the spare entries: counts ends with one entry per variable and list with just the
    // entries the choice filled, so callers can take the vectors' sizes as the lengths.
    counts.resize(static_cast<std::size_t>(model.count));
    list.resize(static_cast<std::size_t>(result.length));
    return true;
}


// The component counts of the condensed variables, in their order.
[[nodiscard]] std::vector<std::int32_t> condensedComponents()
{
    const tables::Hsinc1& m = tables::hsinc1();
    std::vector<std::int32_t> ncp;
    // Only status c counts as condensed. Variables of status c, b, c with 4, 6 and 2 components
    // give {4, 2}, and the position in that vector is the condensed variable's number wherever the
    // result is used.
    for (std::int32_t v = 1; v <= m.numvc; ++v)
        if (m.vcstat(v) == 'c') ncp.push_back(m.ncp(v));
    return ncp;
}


// The base file's name from its statement, "<cmf>" replaced and a
// Solution-file suffix taken off (the open puts the default back).
[[nodiscard]] bool baseFileName(bool commandFile, std::string& name, std::string& suffix, ErrMsg& err)
{
    int found = 0;
    std::int32_t iv = 0;
    float rv = 0.0f;
    // The name is filled with blanks to the full statement width before the call, and trimmed only
    // after the replacement and the suffix look-up have been done.
    name.assign(command::kMaxStatementWord, ' ');
    if (commandFile) command::cmpsc("base analyse-closure file =", "c", 5, found, name, iv, rv, err);
    if (kTrace.failed(err)) return false;
    // A run without a Command file also arrives here, because found is then still 0; policy
    // closure analysis therefore needs the statement. The final error is raised only if the
    // messages went out, so that an output error is not replaced by it.
    if (found == 0) {
        zvto1(R"( \%\% Expect statement of the form %t)", "\"base analyse-closure file = * ;\"", 0, err);
        if (!err.isError()) zvto("   but did not find one on the Command file.", err);
        if (!kTrace.failed(err)) kTrace.fail("E-Base analyse-closure file not specified", err);
        return false;
    }
    pqecmf(name, err);
    int length = 0;
    suffix.assign(4, ' ');
    if (!err.isError()) zvsuf("sln", suffix, length, err);
    if (kTrace.failed(err)) return false;
    name = trimmed(name);
    const std::string_view sfx = trimmedView(suffix);
    // The comparison is by exact letters, and the name must be longer than the suffix. With a
    // suffix of four characters, a name of nine that ends in it is cut to five, while a name that
    // is nothing but the suffix stays whole rather than becoming empty.
    if (!sfx.empty() && name.size() > sfx.size() && std::string_view(name).substr(name.size() - sfx.size()) == sfx)
        name.resize(name.size() - sfx.size());
    return true;
}

// Reads the base file's closure, its shocked list (over its result
// variables, moved here to the condensed ones) and its shock values.
// Every count is checked against the room it goes into before anything is
// copied.
[[nodiscard]] bool readBaseFile(int unit, std::span<const std::int32_t> ncp, std::int32_t mmlist, std::int32_t mmcomp,
                                BaseClosure& base, ErrMsg& err)
{
    // Tested first because the allocations below raise every size to at least 1, which would
    // otherwise hide a negative limit.
    if (mmlist < 0 || mmcomp < 0) return kTrace.internal("E-Negative room for the base file", err), false;
    const tables::Hsinc1& m = tables::hsinc1();
    const auto numcvc = static_cast<std::int32_t>(ncp.size());
    std::vector<std::string> names;
    std::vector<std::int32_t> components, endo, endList, work, counts, list;
    if (!tryAllocate(names, std::max(1, numcvc), std::string(15, ' ')) ||
        !tryAllocate(components, std::max(1, numcvc), 0) || !tryAllocate(base.exo, std::max(1, numcvc), 0) ||
        !tryAllocate(endo, std::max(1, numcvc), 0) || !tryAllocate(base.exList, std::max(1, mmlist), 0) ||
        !tryAllocate(endList, std::max(1, mmlist), 0) || !tryAllocate(work, std::max(1, mmcomp), 0) ||
        !tryAllocate(counts, std::max(1, m.numbvc), 0) || !tryAllocate(list, std::max(1, mmlist), 0)) {
        kTrace.noMemory(err);
        return false;
    }
    closure::ReadClosure read;
    // The views have exactly numcvc entries, so the spare entry allocated when there are no
    // condensed variables is not offered to the reader as room.
    read.names = std::span<std::string>(names).first(static_cast<std::size_t>(numcvc));
    read.components = std::span<std::int32_t>(components).first(static_cast<std::size_t>(numcvc));
    read.exo = std::span<std::int32_t>(base.exo).first(static_cast<std::size_t>(numcvc));
    read.endo = std::span<std::int32_t>(endo).first(static_cast<std::size_t>(numcvc));
    read.exList = base.exList;
    read.endList = endList;
    std::int32_t condensed = 0;
    closure::rdensl(unit, 0, condensed, mmcomp, work, false, read, err);
    if (err.isWarning()) err = ErrMsg();   // a list out of order only warns
    if (kTrace.failed(err)) return false;
    // The base file must have the same condensed variables in number and, one by one, in component
    // count. Without this the same component position would mean different things in the two
    // closures, and comparing their maps would be meaningless.
    if (read.count != numcvc || !std::equal(ncp.begin(), ncp.end(), components.begin()))
        return kTrace.internal("E-KCVC/NUMCVC problem", err), false;
    base.exo.resize(static_cast<std::size_t>(numcvc));
    base.exList.resize(static_cast<std::size_t>(std::max(0, read.exLength)));

    std::int32_t length = 0;
    auxfiles::rptrd(unit, "SHCK", "ha", m.numbvc, firstOf(m.bvcncp, m.numbvc), counts, length, list, "MMLIST", err);
    if (err.isWarning()) err = ErrMsg();
    if (kTrace.failed(err)) return false;
    // From the result variables to the condensed ones: a backsolved
    // variable's listed entries, if any, are passed over.
    base.shocked.assign(static_cast<std::size_t>(numcvc), 0);
    // Three positions move through the loop: kbvc counts variables of status c or b, kcvc those of
    // status c alone, and at is the number of list entries already passed.
    base.shList.clear();
    std::int32_t kbvc = 0, kcvc = 0, at = 0;
    std::int64_t shockedComponents = 0;
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        const char status = m.vcstat(v);
        if (status != 'c' && status != 'b') continue;
        if (++kbvc > m.numbvc) return kTrace.internal("E-KBVC/NUMBVC problem", err), false;
        const std::int32_t n = counts[static_cast<std::size_t>(kbvc - 1)];
        // Only a partly shocked variable has list entries; none or all is told by the count alone.
        // With components 4, 6, 2 of status c, b, c and counts 4, 0, 1, the list holds one entry,
        // and the result is shocked = {4, 1} with that entry in shList.
        const bool listed = n > 0 && n < m.bvcncp(kbvc);
        // Checked before the copy below, so that counts which promise more entries than were read
        // cannot carry it past the end of the list.
        if (listed && at + n > length) return kTrace.internal("E-KBVC/NUMBVC problem", err), false;
        if (status == 'c') {
            if (++kcvc > numcvc) return kTrace.internal("E-KCVC/NUMCVC problem", err), false;
            base.shocked[static_cast<std::size_t>(kcvc - 1)] = n;
            shockedComponents += n;
            if (listed) base.shList.insert(base.shList.end(), list.begin() + at, list.begin() + at + n);
        }
        // Done for backsolved variables too. If their entries were not stepped over, the next
        // condensed variable would take them as its own.
        if (listed) at += n;
    }
    // Both counters must end on the expected totals; a shortfall would mean that the statuses and
    // the component tables disagree, leaving some counts unread.
    if (kcvc != numcvc) return kTrace.internal("E-KCVC/NUMCVC problem", err), false;
    if (kbvc != m.numbvc) return kTrace.internal("E-KBVC/NUMBVC problem", err), false;

    // The shock values: exactly one for each shocked component.
    base.shocks.clear();
    // With nothing shocked the array is not looked for at all, and the shocks stay empty.
    if (shockedComponents == 0) return true;
    std::string type(2, ' '), longName(70, ' ');
    std::int32_t rows = 0, cols = 0;
    bool found = false;
    harray::fndarr(unit, "SHOC", type, rows, cols, longName, found, err);
    if (kTrace.failed(err)) return false;
    // Any shape will do as long as rows times columns gives the number of shocked components: 6
    // components fit 6 by 1 as well as 2 by 3. The product is formed in 64 bits so that it cannot
    // overflow before it is compared.
    if (!found || type != "2R" || static_cast<std::int64_t>(rows) * cols != shockedComponents)
        return kTrace.internal("E-Base file's SHOC differs from its shocked components", err), false;
    if (!tryAllocate(base.shocks, shockedComponents, 0.0f)) {
        kTrace.noMemory(err);
        return false;
    }
    harray::getrvn(unit, "SHOC", base.shocks, 1, rows, cols, longName, err);
    return !kTrace.failed(err);
}

// The closure map of the condensed components: 'y' exogenous, 's' shocked
// over it, 'n' the rest.
[[nodiscard]] bool closureMap(std::span<const std::int32_t> ncp, std::int64_t totcol, std::span<const std::int32_t> exo,
                              std::span<const std::int32_t> exList, std::span<const std::int32_t> shocked,
                              std::span<const std::int32_t> shList, std::vector<char>& map, ErrMsg& err)
{
    // Every component starts as 'n', so whatever neither list names stays endogenous.
    if (!tryAllocate(map, std::max<std::int64_t>(1, totcol), 'n')) {
        kTrace.noMemory(err);
        return false;
    }
    const auto nvar = static_cast<std::int32_t>(ncp.size());
    // Exogenous must be marked before shocked, because the second pass writes over the first. A
    // variable of 4 components, all exogenous, with its second one shocked goes from "nnnn" to
    // "yyyy" to "ysyy"; in the other order the 's' would be lost.
    closure::ssltc('y', 'n', exo, exList, ncp, totcol, nvar, map, 1, err);
    if (!err.isError()) closure::ssltc2(1, 's', 'n', shocked, shList, ncp, totcol, nvar, map, 1, err);
    return !kTrace.failed(err);
}

// Policy closure analysis: the shocks become the markers of how the
// closure differs from the base file's, counted before the run's SHOCK
// and SHLST are grown to hold them.
[[nodiscard]] bool policyClosureShocks(const SimulationSetUp& s, bool commandFile, std::span<const float> currentShocks,
                                       PolicyShocks& out, ErrMsg& err)
{
    std::string name, suffix;
    if (!baseFileName(commandFile, name, suffix, err)) return false;
    int unit = 0;
    zvuni2("new", unit, std::string_view("BASEAC"), err);
    if (kTrace.failed(err)) return false;
    std::string full(kMaxFileName, ' ');
    int opened = 0;
    opflps(unit, "old", "unformatted", name, suffix, full, opened, err);
    // The unit was reserved before the open, so it has to be given back here. That is done with a
    // separate message, which keeps the open's own error in err. A file that did not open but
    // raised no error gets its own message.
    if (err.isError() || opened == 0) {
        ErrMsg ignored;
        zvunit("end", unit, ignored);
        if (err.isError()) return !kTrace.failed(err);
        kTrace.fail("E-Cannot open Base analyse-closure file", err);
        return false;
    }
    const std::vector<std::int32_t> ncp = condensedComponents();
    BaseClosure base;
    // The outcome is kept rather than acted on at once, so that the file is closed and its unit
    // released whether or not the reading worked.
    const bool read = readBaseFile(unit, ncp, s.mmlist, s.mmcomp, base, err);
    {
        ErrMsg closing;
        clseq(unit, "keep", closing);
        zvunit("end", unit, closing);
        // A failure to close counts only when the reading succeeded; otherwise the earlier error
        // is the one reported.
        if (read && closing.isError()) {
            err = closing;
            kTrace.report(err);
            return false;
        }
    }
    if (!read) return false;

    std::int64_t totcol = 0;
    for (std::int32_t n : ncp) totcol += n;
    const auto listOf = [](const closure::ListView& l) {
        return l.list.first(static_cast<std::size_t>(std::clamp<std::int64_t>(l.length, 0, l.list.size())));
    };
    std::vector<char> current, previous;
    // Both maps are built over the same ncp, so equal positions in them stand for the same
    // component.
    if (!closureMap(ncp, totcol, s.exogenous.counts, listOf(s.exogenous), s.shocked.counts, listOf(s.shocked), current,
                    err) ||
        !closureMap(ncp, totcol, base.exo, base.exList, base.shocked, base.shList, previous, err))
        return false;
    // With current "ssyyn" and shocks {1.5, 2.5}, and base "nynsn" with shock {7}, the pairs give
    // 222, 2.5, 111 and 7, and the fifth component has no shock. This has to come before SHOCK is
    // replaced below, as currentShocks may be a view into that array.
    policyShocks(ncp, current, previous, currentShocks, base.shocks, out, err);
    if (kTrace.failed(err)) return false;

    // The run's tables take the new shocks: SHOCK grown (within TOTCOL)
    // and SHLST grown when they need more room than they have.
    tables::Hsinc5& t = tables::hsinc5();
    tables::Hsinc1& m = tables::hsinc1();
    const auto need = static_cast<std::int64_t>(out.shock.size());
    // A component takes at most one shock, so the total cannot exceed the number of condensed
    // components.
    tstlei(need, totcol, "E 1 130", err);
    if (kTrace.checkFailed(err)) return false;
    // SHCOMP is not grown here as the other two are, so its room is tested before any of the three
    // tables is written.
    if (m.shcomp.size() < static_cast<std::int64_t>(ncp.size()))
        return kTrace.internal("E-SHCOMP shorter than the condensed variables", err), false;
    // Both the recorded limit and the array's real size are tested, and the limit is raised
    // together with the array so that the two keep in step.
    if (need > t.mmshk || need > t.shock.size()) {
        FArray<float> grown;
        if (!grown.allocate({std::max<std::int64_t>(1, need)}, 0.0f)) {
            kTrace.noMemory(err);
            return false;
        }
        // Old values are not carried over, as the copy below supplies all the new ones. Views into
        // the old array end here; pqssim turns to the policy shocks straight afterwards.
        t.shock = std::move(grown);
        t.mmshk = static_cast<std::int32_t>(need);
    }
    if (static_cast<std::int64_t>(out.list.size()) > t.shlst.size()) {
        FArray<std::int32_t> grown;
        if (!grown.allocate({static_cast<std::int64_t>(out.list.size())}, 0)) {
            kTrace.noMemory(err);
            return false;
        }
        t.shlst = std::move(grown);
    }
    // Entries beyond the copied length keep what they held when an array was already large enough.
    // The used lengths are therefore handed back through tshock and tshlst, each of which may be
    // null if the caller does not want it.
    std::copy(out.shock.begin(), out.shock.end(), t.shock.data());
    std::copy(out.list.begin(), out.list.end(), t.shlst.data());
    std::copy(out.counts.begin(), out.counts.end(), m.shcomp.data());
    if (s.tshock != nullptr) *s.tshock = static_cast<std::int32_t>(need);
    if (s.tshlst != nullptr) *s.tshlst = static_cast<std::int32_t>(out.list.size());
    return true;
}

// FMRHSC: the run's shock values from the Shock Work file, one for each
// shocked component.
[[nodiscard]] bool shocksFromWorkFile(const SimulationSetUp& s, std::span<const float>& shocks, ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    // The number of values to read comes from the shocked counts: counts of 4 and 1 ask for 5
    // values.
    std::int64_t expected = 0;
    for (std::int32_t n : s.shocked.counts) expected += n;
    // A unit of zero in the set-up means that the run's own unit table supplies it.
    const int unit = s.swkUnit != 0 ? s.swkUnit : blocks::pqun1()(11);
    // The smaller of the recorded limit and the array's real size, and never below zero: a limit
    // of 500 over an array of 400 leaves room for 400.
    const auto room = static_cast<std::size_t>(std::clamp<std::int64_t>(t.mmshk, 0, t.shock.size()));
    closure::readShockValues(unit, closure::kTotalShocksHeader, std::span<float>(t.shock.data(), room),
                             static_cast<std::int32_t>(expected), kTrace, err);
    if (err.isError()) return false;
    // The result looks into SHOCK itself, so it holds only until that array is replaced or written
    // again.
    shocks = std::span<const float>(t.shock.data(), static_cast<std::size_t>(expected));
    if (s.tshock != nullptr) *s.tshock = static_cast<std::int32_t>(expected);
    return true;
}

}  // namespace

// For a unit that the caller has already opened and will close. The helper's success flag is
// dropped, so err is the only sign of failure, and after an error base may be partly filled and
// should not be used.
void readBaseClosure(int unit, std::int32_t mmlist, std::int32_t mmcomp, BaseClosure& base, ErrMsg& err)
{
    err.clear();
    const std::vector<std::int32_t> ncp = condensedComponents();
    (void)readBaseFile(unit, ncp, mmlist, mmcomp, base, err);
}

void pqssim(const SimulationSetUp& s, ErrMsg& err)
{
    err.clear();
    const std::string_view action = trimmedView(s.action);
    if (action != "all" && action != "notstss" && action != "juststss")
        return kTrace.unexpected("ACTION:", s.action, err);
    tables::Hsinc1& m = tables::hsinc1();
    // This pass needs no closure, shocks or choices, so it is served before the tests below and
    // does not depend on them.
    if (action == "juststss") {
        SolutionTop top;
        top.unit = s.solutionUnit;
        writeSolutionTop("juststss", top, err);
        return;
    }
    // A nonzero word ends the call quietly: no error is set, nothing is chosen and nothing is
    // written.
    if (blocks::cplog1().word1 != 0) return;
    if (blocks::cplog1().keepIntermediate != 0 && blocks::cplog2().word1 != 0)
        return kTrace.internal("E-Expect CPRDOS false here", err);
    if (m.scshm) return kTrace.internal("E-Expect SCSHM false", err);
    int cmf = 0;
    zvcmdf(cmf, err);
    if (kTrace.failed(err)) return;
    const std::string_view analysis = trimmedView(s.analysis);
    const bool closureAnalysis = analysis == "analyse-closure" || analysis == "policy-closure-analyse";
    // 3, 4: the shock values, and in policy closure analysis the markers
    // that replace them.
    std::span<const float> shockValues = s.shocks;
    // Must come before the policy step, which reads these values as the current shocks.
    if (s.fmrhsc && !shocksFromWorkFile(s, shockValues, err)) return;
    // Declared outside the branch because shockedList and shockValues become views into it and are
    // still read when the top is written.
    PolicyShocks policy;
    closure::ListView shockedList = s.shocked;
    if (analysis == "policy-closure-analyse") {
        if (!policyClosureShocks(s, cmf != 0, shockValues, policy, err)) return;
        shockedList = {policy.counts, static_cast<std::int32_t>(policy.list.size()), policy.list};
        shockValues = policy.shock;
    }

    // Fills the argument tables that the choice model reads further down.
    pqbvc1(err);
    if (kTrace.failed(err)) return;
    // Take a condensed variable with 1 exogenous and 3 endogenous components, followed by a
    // backsolved one with 6: exo becomes {1, 0} and endo {3, 6}. The shocked counts come from
    // shockedList, so in policy closure analysis they are those of the markers.
    const std::vector<std::int32_t> exo = resultVariableCounts(s.exogenous.counts, BacksolvedCount::none);
    const std::vector<std::int32_t> endo = resultVariableCounts(s.endogenous.counts, BacksolvedCount::all);
    const std::vector<std::int32_t> shocked = resultVariableCounts(shockedList.counts, BacksolvedCount::none);
    const auto listOf = [](const closure::ListView& l) {
        // A negative length is read as an empty list; a length above the list's size is not
        // caught, so the caller must keep within it.
        return l.list.first(static_cast<std::size_t>(std::max(0, l.length)));
    };
    // The length is still that of the condensed list, because a backsolved variable is endogenous
    // as a whole and adds no entries.
    const closure::ListView endoList{endo, s.endogenous.length, listOf(s.endogenous)};

    // 7: the cumulatively-retained endogenous components.
    if (cmf != 0 &&
        !kTrace.print(R"(\n CUMULATIVELY-RETAINED ENDOGENOUS\n --------------------------------\n)", err))
        return;
    const closure::ChoiceModel model = resultChoice();
    std::vector<std::int32_t> cmndCounts, cmndList;
    std::int32_t chosen = 0;
    // The endogenous components are both the candidates and the default, so this choice is made
    // among them alone.
    if (!choose(model, cmf != 0, "endogenous", "cumulatively-retained endogenous", 'a', endoList, endoList, s.mmlist,
                s.mmcomp, cmndCounts, cmndList, chosen, err))
        return;
    // 8. The solution method's description.
    if (cmf != 0) command::xqvdcf(s.method, err);
    else command::vbdsc(s.method, err);
    if (kTrace.failed(err)) return;
    // 9: the XAC-retained components of a run of several calculations.
    const bool xac = s.method.nmstsl > 1 || pqdebg()(kDebugXacWithOneCalculation) != 0;
    std::vector<std::int32_t> xacCounts, xacList;
    if (xac) {
        // Each count equals the variable's full number of components, so every component is a
        // candidate and no list entries are needed.
        const closure::ListView all{firstOf(m.bvcncp, m.numbvc), 0, {}};
        std::int32_t picked = 0;
        if (cmf != 0 || blocks::pqpf1()(12) != 0) {
            if (!choose(model, cmf != 0, "all", "XAC-retained", 'd', all, endoList, s.mmlist, s.mmcomp, xacCounts,
                        xacList, picked, err))
                return;
        } else {
            defaultXacRetained({endo, listOf(s.endogenous)}, xacCounts, xacList, err);
            if (kTrace.failed(err)) return;
        }
    }
    // 10-12. The top of the Solution file: the closure, the shocks and the retained components.
    SolutionTop top;
    top.unit = s.solutionUnit;
    top.exogenous = {exo, listOf(s.exogenous)};
    top.endogenous = {endo, listOf(s.endogenous)};
    // The list has to come from shockedList, like the counts and the values: the three describe
    // the same components, and mixing in s.shocked would pair values with the wrong ones.
    top.shocked = {shocked, listOf(shockedList)};
    top.retained = {cmndCounts, cmndList};
    top.shocks = shockValues;
    // Both conditions are needed; a request for subtotals or another ssl letter is enough to make
    // it false.
    top.cumulativeOnly = s.ssl == 'n' && blocks::pqsubt1().subtotals == 0;
    top.closureAnalysis = closureAnalysis;
    writeSolutionTop(action, top, err);
    if (kTrace.failed(err)) return;
    // 13. A closure analysis ends here; otherwise the retained lists on the work file.
    if (closureAnalysis) return endClosureAnalysis(analysis, err);
    const ComponentList xacList2{xacCounts, xacList};
    // The null pointer tells a run without XAC-retained components from one whose lists happen to
    // be empty.
    wrcndwk({cmndCounts, cmndList}, xac ? &xacList2 : nullptr, err);
    if (kTrace.failed(err)) return;
    // Counts all endogenous components of the result variables, backsolved ones included: {3, 6}
    // stores 9. It is reached only by a run that goes on to simulate, since a closure analysis has
    // returned above and leaves tcndr as it was.
    std::int64_t endogenous = 0;
    for (std::int32_t c : endo) endogenous += c;
    m.tcndr = static_cast<std::int32_t>(endogenous);
}

}  // namespace results
