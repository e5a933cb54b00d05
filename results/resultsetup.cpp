/*
 * Prepares the result variables' tables and writes the opening part of the Solution file. pqbvc1
 * packs their argument sets, while policyShocks, resultVariableCounts and defaultXacRetained build
 * per-variable counts and component lists. writeSolutionTop sends such lists, with the model
 * tables, through a TopWriter in one of two file forms, "ha" or "4b", and then marks in smnd which
 * submatrices are needed. endClosureAnalysis closes the file of a closure run and ends with an
 * error by design. Most routines read the shared model block hsinc1, which must be filled
 * beforehand.
 */
#include "results/resultsetup.hpp"

#include <algorithm>
#include <string>

#include "auxfiles/labelrecords.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "auxfiles/setheaders.hpp"
#include "auxfiles/varinfo.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/sharedblock.hpp"
#include "blocks/verbal_description.hpp"
#include "harray/core/records.hpp"
#include "harray/headerlist.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "results/core/arraywrites.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/units.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services;

// Copies the argument set numbers of the condensed and backsolved variables from VCSTN into the
// packed BVCSTN. With 2, 1 and 2 arguments and statuses c, o, b, entries 1, 2, 4 and 5 of VCSTN
// become entries 1 to 4, and nbvcsn is 4.
void pqbvc1(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQBVC1"};
    err.clear();
    tables::Hsinc1& m = tables::hsinc1();
    std::int32_t j = 0;
    std::int32_t offset = 0;   // arguments of all earlier variables
    std::int32_t used = 0;     // entries of BVCSTN
    for (std::int32_t k = 1; k <= m.numvc; ++k) {
        const std::int32_t nargs = m.vcnind(k);
        const char s = m.vcstat(k);
        if (s == 'b' || s == 'c') {
            ++j;
            if (j > m.bvcnin.size()) return kTrace.internal("E-More result variables than BVCNIN holds", err);
            m.bvcnin(j) = nargs;
            // Checked against both the declared size and the real one before any entry is copied.
            if (used + nargs > m.dbvcsn || used + nargs > m.bvcstn.size()) return kTrace.internal("E-DBVCSN error", err);
            if (offset + nargs > m.vcstn.size()) return kTrace.internal("E-VCSTN shorter than the arguments", err);
            for (std::int32_t a = 1; a <= nargs; ++a) m.bvcstn(used + a) = m.vcstn(offset + a);
            used += nargs;
        }
        // Moves on for every variable, including the skipped ones, because VCSTN holds the
        // arguments of all of them.
        offset += nargs;
    }
    m.nbvcsn = used;
}

// Compares two closures component by component and gathers the shocks of the policy run, with each
// variable's count and component numbers. A first pass counts and checks; the second fills. The
// maps run over the components of the condensed variables in order, while the shock values exist
// only for components marked 's'.
void policyShocks(std::span<const std::int32_t> cvcncp, std::span<const char> current, std::span<const char> base,
                  std::span<const float> currentShocks, std::span<const float> baseShocks, PolicyShocks& out,
                  ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSSIM"};
    err.clear();
    std::int64_t totcol = 0;
    for (std::int32_t n : cvcncp) totcol += n;
    if (totcol > static_cast<std::int64_t>(current.size()) || totcol > static_cast<std::int64_t>(base.size()))
        return kTrace.internal("E-Closure maps shorter than the condensed components", err);
    // The shocks each closure has, against the values given.
    std::int64_t currentShocked = 0, baseShocked = 0, fresh = 0;
    for (std::int64_t i = 0; i < totcol; ++i) {
        const char c = current[static_cast<std::size_t>(i)];
        const char b = base[static_cast<std::size_t>(i)];
        currentShocked += c == 's';
        baseShocked += b == 's';
        // This condition must match the branches of the filling loop, since it fixes the room
        // reserved for shock and list.
        fresh += c == 's' || (c == 'y' && (b == 'n' || b == 's'));
    }
    // With this check passed, the two running positions below cannot run past the shock values.
    if (currentShocked > static_cast<std::int64_t>(currentShocks.size()) ||
        baseShocked > static_cast<std::int64_t>(baseShocks.size()))
        return kTrace.internal("E-Fewer shock values than shocked components", err);
    out = PolicyShocks{};
    if (!tryAllocate(out.shock, fresh, 0.0f) || !tryAllocate(out.counts, static_cast<std::int64_t>(cvcncp.size()), 0) ||
        !tryAllocate(out.list, fresh, 0))
        return kTrace.noMemory(err);
    // Clearing a vector keeps its capacity, so the later push_back calls need no new memory and
    // cannot fail for lack of it.
    out.shock.clear();
    out.list.clear();
    std::size_t nextCurrent = 0, nextBase = 0;
    std::int64_t at = 0;
    for (std::size_t v = 0; v < cvcncp.size(); ++v) {
        const std::size_t listStart = out.list.size();
        for (std::int32_t j = 1; j <= cvcncp[v]; ++j, ++at) {
            const char c = current[static_cast<std::size_t>(at)];
            const char b = base[static_cast<std::size_t>(at)];
            // Both values are fetched before deciding whether they are used. Each 's' must move
            // its own position even when its value is dropped, or all later shocks would be paired
            // with the wrong components.
            const float now = c == 's' ? currentShocks[nextCurrent++] : 0.0f;
            const float then = b == 's' ? baseShocks[nextBase++] : 0.0f;
            float value = 0.0f;
            if (c == 's') {
                value = b == 'n' ? 222.0f : b == 's' ? 333.0f : now;
            } else if (c == 'y' && (b == 'n' || b == 's')) {
                // For example, a component marked 'y' now and 's' in the base with shock 2.5 gets
                // 2.5 again.
                value = b == 'n' ? 111.0f : then;
            } else {
                // Leaves the component out of shock and list; the loop header still moves the
                // position in the maps.
                continue;
            }
            out.shock.push_back(value);   // within the room counted above
            out.list.push_back(j);
        }
        const auto n = static_cast<std::int32_t>(out.list.size() - listStart);
        // For a variable of three components, shocks on 1 and 3 give count 2 and list entries 1,
        // 3. Shocks on all three give count 3 and no entries, so a reader must use the count to
        // tell all from none. The shock values themselves are kept in either case.
        out.counts[v] = n;
        // A variable shocked in none or all of its components keeps no
        // listed entries.
        if (n == 0 || n == cvcncp[v]) out.list.resize(listStart);
    }
}

// Gives the 1-based start of each variable's entries in a packed array, and 0 for a variable that
// has none: counts 2, 0, 3 give 1, 0, 3.
std::vector<std::int32_t> startPositions(std::span<const std::int32_t> counts)
{
    std::vector<std::int32_t> out(counts.size(), 0);
    std::int32_t next = 1;
    for (std::size_t v = 0; v < counts.size(); ++v) {
        if (counts[v] <= 0) continue;
        out[v] = next;
        next += counts[v];
    }
    return out;
}

namespace {

constexpr RoutineTrace kPqssim{"PQSSIM"};

// The one-time flag of the top.
struct SolutionTopWritten {
    bool done = false;
};

// A view of the first n elements without a copy. The count is clamped to 0 and the array's size,
// so a count that is too large gives a shorter view and never a read outside the array.
template <class T>
[[nodiscard]] std::span<const T> firstOf(const FArray<T>& a, std::int64_t n)
{
    return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// Header Array writes of the top, on one unit; the first failure stops
// the rest.
class TopWriter {
public:
    TopWriter(int unit, bool ha, ErrMsg& err) : unit_(unit), ha_(ha), err_(err) {}

    [[nodiscard]] bool ints(std::string_view header, std::span<const std::int32_t> v, std::string_view longName)
    {
        return core::writeIntColumn(unit_, header, v, longName, kPqssim, err_);
    }
    [[nodiscard]] bool reals(std::string_view header, std::span<const float> v, std::string_view longName)
    {
        return core::writeRealColumn(unit_, header, v, longName, kPqssim, err_);
    }
    [[nodiscard]] bool texts(std::string_view header, std::span<const std::string> v, std::int32_t length,
                             std::string_view longName)
    {
        return core::writeTexts(unit_, header, v, length, longName, kPqssim, err_);
    }
    // The counts and the list go out together, because the list alone does not show which variable
    // an entry belongs to.
    [[nodiscard]] bool list(std::string_view header, const ComponentList& l, std::string_view longName)
    {
        auxfiles::wrptr(unit_, header, ha_ ? "ha" : "4b", longName, static_cast<std::int32_t>(l.counts.size()),
                        l.counts, static_cast<std::int32_t>(l.list.size()), l.list, err_);
        return !kPqssim.failed(err_);
    }
    // "4b": a header record, then one labelled record of the values.
    [[nodiscard]] bool labelledRecord(std::string_view header, const harray::detail::RecOut& rec)
    {
        auxfiles::writeHeaderRecord(unit_, header, err_);
        if (kPqssim.failed(err_)) return false;
        // Unlike the calls above, a failed record write is signalled by the return value, and the
        // trace is reported here.
        if (!harray::detail::writeRec(unit_, rec, err_)) {
            kPqssim.report(err_);
            return false;
        }
        return true;
    }

    int unit() const { return unit_; }
    bool ha() const { return ha_; }

private:
    int unit_;
    bool ha_;
    ErrMsg& err_;
};

// The text writer takes strings, so each letter becomes a string of its own. With the switch on,
// the status 'B' is written as 's': c, B, o become c, s, o.
[[nodiscard]] std::vector<std::string> letters(std::span<const char> v, bool substitutedAsS)
{
    std::vector<std::string> out;
    out.reserve(v.size());
    for (char c : v) out.emplace_back(1, substitutedAsS && c == 'B' ? 's' : c);
    return out;
}

// Writes the model's variable tables, the description, the component lists and the shocks in a
// fixed sequence. The two forms differ mainly in how short records are written: "ha" uses typed
// arrays, "4b" a header record followed by a plain record. Returns false with err set at the first
// failure.
[[nodiscard]] bool writeTop(TopWriter& w, const SolutionTop& top, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const std::int32_t numvc = m.numvc;
    const auto& vd = blocks::verbal_description();
    std::vector<std::string> status, types;
    // Building the strings can throw for lack of memory; this turns the exception into the
    // ordinary error return.
    try {
        status = letters(firstOf(m.vcstat, numvc), true);
        types = letters(firstOf(m.vctp, numvc), false);
    } catch (const std::bad_alloc&) {
        kPqssim.noMemory(err);
        return false;
    }
    if (!w.texts("VCNM", firstOf(m.vcnam, numvc), 15, "VCNAM(NUMVC) - names of all the variables") ||
        !w.ints("VCNI", firstOf(m.vcnind, numvc), "VCNIND(NUMVC) - how many arguments each variable has") ||
        !w.ints("VCSP", firstOf(m.vcstnp, numvc), "VCSTNP(NUMVC) - pointers into VCSTN array for each variable") ||
        !w.ints("VCSN", firstOf(m.vcstn, m.nvcstn), "VCSTN(NVCSTN) - set numbers arguments range over var1,var2 etc") ||
        !w.texts("VCS0", status, 1, "VCSTAT(NUMVC) - c=condensed b=backsolved o=omitted s=subbed out") ||
        !w.texts("VCT0", types, 1, "VCTP(NUMVC) p=%-change, c=change") ||
        !w.texts("VCL0", firstOf(m.vclb, numvc), 80, "VCLB(NUMVC) - Labelling information for variables"))
        return false;
    const std::string_view type = w.ha() ? "ha" : "4b";
    auxfiles::wmodel(w.unit(), type, m.model, m.vers, m.modid, err);
    if (kPqssim.failed(err)) return false;
    // The line count is clamped to the lines that exist, so a count out of range cannot make the
    // view leave the array.
    const std::span<const std::string> lines(vd.desc.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(
                                                                 vd.numdes, 0, static_cast<std::int64_t>(vd.desc.size()))));
    if (w.ha()) {
        if (!w.texts("VDSC", lines, blocks::kDescLineLength, "Verbal description of this simulation")) return false;
    } else {
        auxfiles::writeHeaderRecord(w.unit(), "VDSC", err);
        // The data record is written only if its header record succeeded; one check afterwards
        // covers both.
        if (!err.isError())
            harray::wr1c1b(w.unit(), lines, blocks::kDescLineLength, 1, static_cast<std::int32_t>(lines.size()),
                           zvbnf1("mmrlch", err), "    ", err);
        if (kPqssim.failed(err)) return false;
    }
    // Names and component counts of the result variables. The lists that follow have one count per
    // variable in this same order.
    auxfiles::wrvars(w.unit(), type, 'b', firstOf(m.bvcnam, m.numbvc), m.numbvc, firstOf(m.bvcncp, m.numbvc), err);
    if (kPqssim.failed(err)) return false;
    if (!w.list("OREX", top.exogenous, "Exogenous components (condensed+backsolved)") ||
        !w.list("ORND", top.endogenous, "Endogenous components (condensed+backsolved)"))
        return false;
    const float u[1] = {blocks::pqpf1().pivotThreshold};
    if (w.ha()) {
        if (!w.reals("UVAL", u, "Value of Harwell U parameter")) return false;
    } else {
        harray::detail::RecOut rec;
        rec.text("    ", 4).f32(u[0]);
        if (!w.labelledRecord("UVAL", rec)) return false;
    }
    if (!w.list("SHCK", top.shocked, "Shocked components (condensed+backsolved)")) return false;
    if (w.ha()) {
        // The start positions follow from the shocked counts, so top.shocks must hold its values
        // in the same variable order.
        const std::vector<std::int32_t> pshk = startPositions(top.shocked.counts);
        if (!w.ints("PSHK", pshk, "Start pos of shocks for vars [header VARS] in shocks [header SHOC]") ||
            !w.reals("SHOC", top.shocks, "Shock values (nonzero ones only)"))
            return false;
    } else {
        // The shock values follow the shocked list without a label of their own.
        harray::wr1r1b(w.unit(), top.shocks, 1, static_cast<std::int32_t>(top.shocks.size()), zvbnf1("mmrlr", err),
                       "    ", err);
        if (kPqssim.failed(err)) return false;
    }
    // Two letters: 'y' or 'b' for the cumulative answer, and a fixed 'n' for the individual
    // columns.
    const std::string cina[2] = {top.cumulativeOnly ? "y" : "b", "n"};
    if (w.ha()) {
        if (!w.texts("CINA", cina, 1, "Cumulative answer (b=cum+subtotals, y=cum only) and Indiv col answer")) return false;
    } else {
        harray::detail::RecOut rec;
        rec.text("    ", 4).text(cina[0], 1).text(cina[1], 1);
        if (!w.labelledRecord("CINA", rec)) return false;
    }
    if (!w.list("CMND", top.retained, "Cumulatively-retained endogenous components (condensed+backsolved)")) return false;
    const std::vector<std::int32_t> pcum = startPositions(top.retained.counts);
    if (!w.ints("PCUM", pcum, "Start pos of results for vars [header VARS] in cum've or subtot sols")) return false;
    // A closure analysis writes a zero for each cumulatively retained component, so the start
    // positions in PCUM have an array to point into. Counts of 2, 0 and 3 give five zeros.
    if (top.closureAnalysis) {
        std::int64_t ncum = 0;
        for (std::int32_t c : top.retained.counts) ncum += c;
        std::vector<float> zeros;
        if (!tryAllocate(zeros, ncum, 0.0f)) {
            kPqssim.noMemory(err);
            return false;
        }
        if (!w.reals("CUMS", zeros, "Cumulative solution (cum-retained endogenous components only)")) return false;
    }
    return true;
}

// Writes the sets, their intertemporal starts and stems, the elements and the subset maps,
// stopping at the first failure.
[[nodiscard]] bool writeSets(TopWriter& w, ErrMsg& err)
{
    const tables::Hsinc5& t = tables::hsinc5();
    const std::string_view type = w.ha() ? "ha" : "4b";
    // This must remain a named local: it then lives until the function returns, whereas an unnamed
    // object would be destroyed at the end of this statement.
    HeaderEchoOff echoOff(err);
    if (kPqssim.failed(err)) return false;
    auxfiles::wrsts(w.unit(), type, false, false, err);
    if (kPqssim.failed(err)) return false;
    if (!w.ints("SIST", firstOf(t.stist, t.numst), "STIST - intertemporal set start positions") ||
        !w.texts("STIM", firstOf(t.stistm, t.numst), 6, "STISTM - intertemporal set element stems"))
        return false;
    auxfiles::wrstel(w.unit(), type, false, false, true, err);
    // Skipped if the elements failed; the return value then covers both calls.
    if (!err.isError()) auxfiles::wrssmp(w.unit(), type, false, false, err);
    return !kPqssim.failed(err);
}

}  // namespace

// Action "all" writes the top, the sets and the variable arrays, "notstss" does the same without
// the sets, and "juststss" writes the sets alone. The smnd marks are set in the first two cases
// only, after all writing has succeeded.
void writeSolutionTop(std::string_view action, const SolutionTop& top, ErrMsg& err)
{
    err.clear();
    const std::string_view a = trimmedView(action);
    if (a != "all" && a != "notstss" && a != "juststss") return kPqssim.unexpected("ACTION:", action, err);
    // Every setting other than "4b" selects the Header Array form.
    const bool ha = trimmedView(zvbas1().programslfilewritetype) != "4b";
    TopWriter w(top.unit, ha, err);
    tables::Hsinc1& m = tables::hsinc1();
    if (a != "juststss") {
        // Each list needs one count per result variable, because the smnd loop below indexes two
        // of them by result variable number.
        for (const ComponentList* l : {&top.exogenous, &top.endogenous, &top.shocked, &top.retained})
            if (l->counts.size() != static_cast<std::size_t>(m.numbvc))
                return kPqssim.internal("E-Component list not over the result variables", err);
        // The flag is set before writing starts, so a top that failed part way also counts as
        // written and a second attempt is refused. "juststss" does not touch it.
        auto& once = blocks::sharedBlock<SolutionTopWritten>();
        if (once.done) return kPqssim.internal("E-Top of Solution file written twice", err);
        once.done = true;
        if (!writeTop(w, top, err)) return;
    }
    if (a != "notstss" && !writeSets(w, err)) return;
    if (a == "juststss") return;
    auxfiles::pqwcva("b", top.unit, ha ? "ha" : "4b", false, err);
    if (kPqssim.failed(err)) return;
    // The submatrices a later pass may skip: a condensed variable with no
    // endogenous and no shocked component, and every variable that is not
    // condensed.
    std::int32_t j = 0;
    // j counts condensed and backsolved variables alike, as the lists do. For statuses c, o, b, c
    // the fourth variable uses count index 2. The index 0 given to other variables is not used,
    // since the status test comes first.
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        const char s = m.vcstat(v);
        const bool result = s == 'c' || s == 'b';
        const std::size_t k = result ? static_cast<std::size_t>(j++) : 0;
        m.smnd(v) = s == 'c' && (top.endogenous.counts[k] > 0 || top.shocked.counts[k] > 0) ? 'y' : 'n';
    }
}

// Marks the file as a closure analysis, closes it and reports to the user. A successful call still
// returns with an error set, which is how the run is brought to its end, so callers must not take
// the error as a sign of a damaged file.
void endClosureAnalysis(std::string_view mode, ErrMsg& err)
{
    err.clear();
    const int unit = blocks::pqun1()(12);
    TopWriter w(unit, true, err);
    const std::string y[1] = {"y"};
    if (!w.texts("ANCL", y, 1, "This is an analyse-closure Solution file")) return;
    harray::clnwhf(unit, "keep", err);
    if (kPqssim.failed(err)) return;
    // Changed only once the file has been closed and kept, and before the messages, so a failed
    // message still leaves the flags telling the file's true state.
    blocks::pqlg1()(blocks::lg1::kSolutionOpen) = 0;
    blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
    zvto1(R"(\n \%\% Have now completed the %t case.)", "\"simulation = " + std::string(trimmedView(mode)) + " ;\"", 0,
          err);
    if (!err.isError()) zvto(R"(\n  Are about to end with a fatal error.)", err);
    if (!err.isError())
        zvto2c(R"(\n  You should be able to load the SL4 and SLC %t.\n%t)", R"(\x)", "files into DRAVELIN",
               " Good luck with sorting out your closure problem!", err);
    if (kPqssim.failed(err)) return;
    kPqssim.fail("E-Solution contains closure and zero endogenous values", err);
}

// Widens counts held per condensed variable to counts per result variable. For statuses c, b, c,
// condensed counts 4, 2 and a backsolved variable of 3 components, the result is 4, 3, 2 with
// BacksolvedCount::all and 4, 0, 2 otherwise. A condensed variable beyond the given counts gets 0.
std::vector<std::int32_t> resultVariableCounts(std::span<const std::int32_t> condensedCounts, BacksolvedCount backsolved)
{
    const tables::Hsinc1& m = tables::hsinc1();
    std::vector<std::int32_t> out;
    std::size_t k = 0;
    std::int32_t j = 0;
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        const char s = m.vcstat(v);
        if (s != 'c' && s != 'b') continue;
        // j numbers both kinds, to match BVCNCP, while k moves only for condensed variables.
        ++j;
        if (s == 'c')
            out.push_back(k < condensedCounts.size() ? condensedCounts[k++] : 0);
        else
            out.push_back(backsolved == BacksolvedCount::all ? m.bvcncp(j) : 0);
    }
    return out;
}

// Makes every endogenous component XAC-retained by copying the counts and the list, then prints
// how many that is.
void defaultXacRetained(const ComponentList& endogenous, std::vector<std::int32_t>& counts,
                        std::vector<std::int32_t>& list, ErrMsg& err)
{
    err.clear();
    if (!tryAllocate(counts, static_cast<std::int64_t>(endogenous.counts.size()), 0) ||
        !tryAllocate(list, static_cast<std::int64_t>(endogenous.list.size()), 0))
        return kPqssim.noMemory(err);
    std::copy(endogenous.counts.begin(), endogenous.counts.end(), counts.begin());
    std::copy(endogenous.list.begin(), endogenous.list.end(), list.begin());
    // The total is summed from the counts, as the list may leave out variables chosen in full:
    // counts 3 and 1 with the single list entry 2 make 4 components.
    std::int64_t chosen = 0;
    for (std::int32_t c : counts) chosen += c;
    // The number reported is the number chosen, not that of all the
    // components of the result variables.
    zvto1(R"(\n  Total number (of components) chosen to\n   be XAC-retained is %i.\n)", " ",
          static_cast<std::int32_t>(std::min<std::int64_t>(chosen, INT32_MAX)), err);
    if (kPqssim.failed(err)) return;
}

}  // namespace results

