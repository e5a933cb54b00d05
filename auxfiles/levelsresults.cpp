/*
 * Writes the levels results of a simulation in one of two file forms, taking the arrays from the
 * model and simulation tables. wrlsl4 checks its arguments, then writes either Header Array
 * entries or labelled records for the parts asked for. When everything is wanted in the labelled
 * form, writeRetainedLevels adds the levels of the retained components: it gets their list through
 * readRetainedList, turns it into one flag per component and walks all the components to collect
 * the flagged values. Helpers that return false have already set and traced the error, so callers
 * just leave.
 */
#include "auxfiles/levelsresults.hpp"

#include <numeric>
#include <string>
#include <vector>

#include "auxfiles/labelrecords.hpp"
#include "auxfiles/pointerlists.hpp"
#include "blocks/pqmemwf.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/upperservices.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"WRLSL4"};

// Cuts or blank-pads to exactly n characters, the fixed length that descriptions have on the file.
std::string fitted(std::string_view s, std::size_t n)
{
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

std::vector<std::string> letters(const tables::FArray<char>& a, std::int32_t n)
{
    // One string of one character per variable, because the character-array writers take strings.
    // FArray counts from 1.
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= n; ++i) out.emplace_back(1, a(i));
    return out;
}

// The list of the cumulatively-retained endogenous components, from the
// condensation work file.
[[nodiscard]] bool readRetainedList(std::vector<std::int32_t>& counts, std::vector<std::int32_t>& list, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& h = tables::hsinc5();
    // At least one element is allocated even when a count is zero.
    if (!services::tryAllocate(counts, std::max(1, m.numbvc), 0) ||
        !services::tryAllocate(list, std::max(1, h.tcnlst), 0)) {
        kTrace.noMemory(err);
        return false;
    }
    int unit = 0;
    services::zvuni2("new", unit, std::string_view("CNDWKU"), err);
    if (kTrace.failed(err)) return false;
    const std::string name(services::trimmedView(blocks::pqmemwf().cndwkfil));
    int recl = 0, opened = 0;
    services::opseq(unit, name, "old", "unformatted", 0, recl, opened, err);
    if (err.isError() || opened == 0) {
        // Taken before the unit is released and err is cleared, since both steps would lose the
        // difference between a failed call and an open that was merely refused.
        const bool refused = !err.isError();
        services::zvunit("end", unit, err);
        err.clear();
        // The file and the system's words, as every refused open names them.
        if (refused && !services::explainRefusedOpen(name, "old", err)) {
            kTrace.trace();
            return false;
        }
        kTrace.fail("E-Unable to open CND Work file", err);
        return false;
    }
    std::int32_t length = 0;
    rptrd(unit, "CMND", "ha", m.numbvc, whole(m.bvcncp).first(static_cast<std::size_t>(m.numbvc)), counts, length, list,
          "TCNLST", err);
    if (err.isError()) {
        // Closing reports into a separate ErrMsg, so the read error that caused this exit is the
        // one the caller sees.
        ErrMsg ignored;
        services::clseq(unit, "keep", ignored);
        services::zvunit("end", unit, ignored);
        kTrace.trace();
        return false;
    }
    // The close calls below use the same err, so the warning is copied first and put back once
    // they have succeeded.
    const ErrMsg warning = err;   // an order warning stands
    services::clseq(unit, "keep", err);
    services::zvunit("end", unit, err);
    if (kTrace.failed(err)) return false;
    err = warning;
    // The length found on the work file must agree with TCNLST in memory; otherwise the list
    // belongs to different retained components or sizes, and the records written from it would be
    // wrong.
    if (length != h.tcnlst) {
        kTrace.internal("E-TCNLST problem", err);
        return false;
    }
    return true;
}

[[nodiscard]] bool writeRetainedLevels(int unit, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& h = tables::hsinc5();
    std::vector<std::int32_t> counts, list, flags;
    if (!readRetainedList(counts, list, err)) return false;
    // Summed in 64 bits, so that adding many component counts cannot overflow.
    const std::int64_t retained = std::accumulate(counts.begin(), counts.begin() + m.numbvc, std::int64_t{0});
    if (!services::tryAllocate(flags, std::max(1, h.tbcol), 0)) {
        kTrace.noMemory(err);
        return false;
    }
    std::int32_t walked = 0, flagged = 0;
    // Expands the list into flags, one for each component with results, where nonzero means
    // retained.
    tables::upperServices().sbset(m.numbvc, whole(m.bvcncp).first(static_cast<std::size_t>(m.numbvc)), counts,
                  std::span<const std::int32_t>(list).first(static_cast<std::size_t>(std::max(0, h.tcnlst))), flags,
                  walked, flagged, err);
    if (kTrace.failed(err)) return false;
    // The walk must cover all TBCOL components and flag as many as the counts add up to. The loops
    // below rely on this: values has room for exactly that many.
    if (walked != h.tbcol || flagged != retained) {
        kTrace.internal("E-Check after SBSET failed", err);
        return false;
    }
    std::vector<float> values;
    if (!services::tryAllocate(values, std::max<std::int64_t>(1, retained), 0.0f)) {
        kTrace.noMemory(err);
        return false;
    }
    // Nothing is lost in narrowing, because retained has just been found equal to the 32-bit count
    // flagged.
    const auto n = static_cast<std::int32_t>(retained);
    const std::int32_t limitR = services::zvbnf1("mmrlr", err);
    const std::int32_t limitI = services::zvbnf1("mmrli", err);
    if (kTrace.failed(err)) return false;

    writeHeaderRecord(unit, "STLV", err);
    // The 3 matches the three passes below: before, after and change. The number of values in each
    // pass follows.
    writeLabelledInts(unit, "    ", {3}, err);
    writeLabelledInts(unit, "    ", {n}, err);
    if (kTrace.failed(err)) return false;
    static constexpr std::string_view kDescriptions[] = {"Original (that is, pre-simulation) levels values",
                                                         "Final (that is, post-simulation) levels values",
                                                         "Changes in levels values"};
    for (std::int32_t k = 1; k <= 3; ++k) {
        // p over the components with results, q over the levels
        // components, r over the values: a variable without levels moves
        // p only, so the next variable's levels come from the right place.
        std::int64_t p = 0, q = 0, r = 0;
        // With variables of 2, 1 and 1 components, letters y, n, y and flags 1, 0, 1, 1, p ends at
        // 4, q at 3 and r at 3. The values are levels 1, the filler and levels 3.
        for (std::int32_t v = 1; v <= m.numbvc; ++v) {
            const char has = m.vclvc1(v);
            for (std::int32_t c = 1; c <= m.bvcncp(v); ++c) {
                ++p;
                if (has == 'y') {
                    // More levels components than TLVAL: stop before reading
                    // past the levels arrays.
                    if (++q > h.tlval || q > h.prelev.size() || q > h.pstlev.size())
                        return kTrace.internal("E-LvalSkip problem", err), false;
                    // q has already moved on, so a component that is not retained still uses up
                    // its place in the levels arrays.
                    if (flags[static_cast<std::size_t>(p - 1)] == 0) continue;
                    const float pre = h.prelev(q);
                    const float post = h.pstlev(q);
                    // A pre-simulation level of 100 and a post-simulation level of 103 give 100,
                    // 103 and 3 in the three passes.
                    values[static_cast<std::size_t>(r++)] = k == 1 ? pre : k == 2 ? post : post - pre;
                } else if (has == 'n') {
                    // A retained component without levels gets a filler value, which keeps the
                    // values in step with the list. Any other letter adds none, and the check on r
                    // then reports the shortfall.
                    if (flags[static_cast<std::size_t>(p - 1)] != 0) values[static_cast<std::size_t>(r++)] = 1.0e10f;
                }
            }
        }
        // All three counters must land exactly on their totals before anything of this pass is
        // written; a mismatch means that the tables disagree.
        if (r != n) return kTrace.internal("E-LevResXSkip problem", err), false;
        if (p != h.tbcol) return kTrace.internal("E-Cmpwk3Skip problem", err), false;
        if (q != h.tlval) return kTrace.internal("E-LvalSkip problem", err), false;

        writeLabelledInts(unit, "    ", {0, k}, err);
        writeLabelledText(unit, "    ", fitted(kDescriptions[k - 1], 77), err);
        if (kTrace.failed(err)) return false;
        // The counts and the list are repeated in every pass, so each set of values comes with the
        // components it belongs to.
        harray::wr1i1b(unit, counts, 1, m.numbvc, limitI, "    ", err);
        if (kTrace.failed(err)) return false;
        harray::wr1i1b(unit, list, 1, h.tcnlst, limitI, "    ", err);
        if (kTrace.failed(err)) return false;
        harray::wr1r1b(unit, values, 1, n, limitR, "    ", err);
        if (kTrace.failed(err)) return false;
    }
    return true;
}

}  // namespace

void wrlsl4(int unit, std::string_view writeType, std::string_view which, ErrMsg& err)
{
    const std::string_view w = which.substr(0, std::min<std::size_t>(1, which.size()));
    // Only the first character decides. An empty argument gives an empty w, which matches no
    // letter and is reported.
    if (w != "A" && w != "v" && w != "L" && w != "b" && w != "a")
        return kTrace.unexpected("WhichToWrite:", which, err);
    const std::string_view type = services::trimmedView(writeType);
    if (type != "ha" && type != "4b") return kTrace.unexpected("WriteType:", writeType, err);
    const bool everything = w == "A";
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& h = tables::hsinc5();
    const std::vector<std::string> okLetters = letters(m.vclvc1, m.numbvc);

    if (type == "ha") {
        if (everything) {
            // An entry without values; its long name carries the message.
            harray::putiv(unit, "LV61", {}, 1, 0, 0, fitted("No data here. Just a marker on the file.", 70), err);
            if (kTrace.failed(err)) return;
        }
        if (everything || w == "v") {
            harray::putcv(unit, "LVOK", okLetters, 1, 1, m.numbvc, 1,
                          fitted("VCLVC1(NUMBVC) - which var [header VARS] have levels results available", 70), err);
            if (kTrace.failed(err)) return;
        }
        if (everything || w == "b") {
            harray::putrv(unit, "LEVB", whole(h.prelev), 1, h.tlval, 1,
                          fitted("Pre-sim levels results for all levels variables (cond+backs, inc exog)", 70), err);
            if (kTrace.failed(err)) return;
        }
        if (everything || w == "a") {
            harray::putrv(unit, "LEVA", whole(h.pstlev), 1, h.tlval, 1,
                          fitted("Post-sim levels results for all levels variables (cond+backs, inc exog)", 70), err);
            if (kTrace.failed(err)) return;
        }
        return;
    }

    // The record limits for real and character data are needed just in the labelled form, where
    // the arrays are split over several records.
    const std::int32_t limitR = services::zvbnf1("mmrlr", err);
    const std::int32_t limitC = services::zvbnf1("mmrlch", err);
    if (kTrace.failed(err)) return;
    if (everything) {
        writeHeaderRecord(unit, "LV61", err);
        if (kTrace.failed(err)) return;
    }
    if (everything || w == "v") {
        writeHeaderRecord(unit, "LVOK", err);
        if (kTrace.failed(err)) return;
        harray::wr1c1b(unit, okLetters, 1, 1, m.numbvc, limitC, "    ", err);
        if (kTrace.failed(err)) return;
    }
    // One row per real vector, in the order they appear on the file. LINS has a value for each of
    // the TBCOL components, the other two just for the TLVAL components with levels.
    const struct {
        bool wanted;
        std::string_view header;
        const tables::FArray<float>& values;
        std::int32_t count;
    } vectors[] = {{everything || w == "L", "LINS", h.endsol, h.tbcol},
                   {everything || w == "b", "LEVB", h.prelev, h.tlval},
                   {everything || w == "a", "LEVA", h.pstlev, h.tlval}};
    for (const auto& v : vectors) {
        if (!v.wanted) continue;
        writeHeaderRecord(unit, v.header, err);
        if (kTrace.failed(err)) return;
        harray::wr1r1b(unit, whole(v.values), 1, v.count, limitR, "    ", err);
        if (kTrace.failed(err)) return;
    }
    // Comes last and is the one part that needs the condensation work file, so asking for a single
    // part never opens that file.
    if (everything && !writeRetainedLevels(unit, err)) return;
}

}  // namespace auxfiles
