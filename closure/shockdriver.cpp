/*
 * Collects a run's shocks in a fixed series of steps that share one ShockResult: counts per
 * variable, the stored list, the values and their total. The values are packed in variable order
 * with no gaps, so any step that adds or drops a shock must change the counts, the values and the
 * total together. Zeros are removed before the Newton variable's own zero goes in, and both happen
 * before the shock file and the maps are made from the result. Each routine returns at the first
 * error and leaves it in err for its caller.
 */
#include "closure/shockdriver.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "closure/choicemenu.hpp"
#include "closure/status.hpp"
#include "closure/componentlist.hpp"
#include "closure/shockfile.hpp"
#include "command/prompts.hpp"
#include "harray/headerlist.hpp"
#include "harray/textarrays.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace closure {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQSHK"};
constexpr std::string_view kNewtonVariable = "$del_Newton";

// Turns a 1-based position into a vector index, so at(1) is 0. Positions must be at least 1: 0
// would become a huge unsigned index.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Shortens zvtog for messages built from up to three format pieces, two texts and two integers;
// the unused real arguments go in as zeros.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::int32_t i1, std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, " ", i1, i2, 0.0f, 0.0f, err);
}

// The shocked components chosen at the terminal among the exogenous ones,
// through the component choice menu.
void chooseShocked(ShockDriver& d, std::span<char> map, std::int64_t tcol, ErrMsg& err)
{
    // The menu writes the counts and list entries straight into the result through `out`. The
    // length and total are stored only after chss has succeeded.
    ShockResult& r = *d.result;
    const CondensedSystem& sys = d.model.system;
    std::vector<char> candidateMap;
    // One mark per component, with room for at least one so that a system without components still
    // gets a usable vector.
    if (!services::tryAllocate(candidateMap, std::max<std::int64_t>(1, tcol), 'n')) return kTrace.noMemory(err);
    const ChoiceModel model = condensedChoice(sys);
    ListOut out{r.counts, 0, r.list, "MMLIST"};
    std::int32_t chosen = 0;
    chss("exogenous", "shocked", "am1fsLw", model, ListView{d.closure.exo, d.closure.exLength, d.closure.exList}, out,
         chosen, candidateMap, map, nullptr, 80, err);
    if (kTrace.failed(err)) return;
    r.listLength = out.length;
    // Summed in 64 bits and capped at the largest 32-bit value. An oversized choice therefore
    // stays a large positive total for pqshk's room test instead of wrapping to a negative one.
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= sys.count; ++v) total += r.counts[at(v)];
    r.total = static_cast<std::int32_t>(std::min<std::int64_t>(total, 2147483647));
}

// Step 7: the zero shocks leave the list unless every shock is zero.
void removeZeros(ShockDriver& d, std::span<char> map, std::int64_t tcol, ErrMsg& err)
{
    // Works on a map of all components, since counts and list entries can't be edited one shock at
    // a time. The shocked components are marked 'y', the marks of zero shocks are cleared, and
    // counts and list are then rebuilt from what remains.
    ShockResult& r = *d.result;
    const CondensedSystem& sys = d.model.system;
    ssltc('y', 'n', r.counts, std::span<const std::int32_t>(r.list).first(static_cast<std::size_t>(r.listLength)),
          sys.components, tcol, sys.count, map, 1, err);
    if (kTrace.failed(err)) return;
    // v counts the shocks read, u the shocks kept and walked the components passed. The k-th 'y'
    // in the map belongs to the k-th value in r.shock.
    std::int64_t v = 0, u = 0, walked = 0;
    for (std::int32_t i = 1; i <= sys.count; ++i) {
        for (std::int32_t j = 1; j <= sys.components[at(i)]; ++j) {
            ++walked;
            char& c = map[at(walked)];
            if (c != 'y') continue;
            ++v;
            // Tested before r.shock is read, so a map with more marks than the total can't lead to
            // reading past the values.
            if (v > r.total) return kTrace.internal("E-OSHPOS or CSOFAR problem", err);
            if (r.shock[at(v)] == 0.0f) {
                c = 'n';
            } else {
                ++u;
                // Packs the values in place. As u never exceeds v, no value is overwritten before
                // it is read: shocks 0, 2, 0, 3 become 2, 3 at the front, with u = 2 and v = 4.
                r.shock[at(u)] = r.shock[at(v)];
            }
        }
    }
    // The map, the total and the component counts must agree before anything is rebuilt from the
    // map.
    if (v != r.total || walked != tcol) return kTrace.internal("E-OSHPOS or CSOFAR problem", err);
    // When every shock is zero the result is left whole. Nothing in it has been changed yet,
    // because values move only when a nonzero one is found.
    if (u == 0) return;
    std::int64_t offset = 0, sum = 0;
    for (std::int32_t i = 1; i <= sys.count; ++i) {
        const std::int32_t n = sys.components[at(i)];
        // The map holds the variables' components one after another, so each variable's new count
        // is the number of 'y' marks in its own stretch of n characters starting at offset.
        r.counts[at(i)] = static_cast<std::int32_t>(
            std::count(map.begin() + offset, map.begin() + offset + n, 'y'));
        sum += r.counts[at(i)];
        offset += n;
    }
    r.total = static_cast<std::int32_t>(u);
    // Makes the list again from the map and the new counts, which is why the counts are recomputed
    // first.
    ssctl('y', 1, map, sys.count, sys.components, 0, r.counts, "MMLIST", 0, r.list, r.listLength, err);
    if (kTrace.failed(err)) return;
    if (sum != r.total) return kTrace.internal("E-SHCOMP,TSHOCK problem", err);
    services::zvto1("(Total number of nonzero shocks is %i.)", " ", r.total, err);
    if (kTrace.failed(err)) return;
}

// Step 8: the Newton variable takes a total shock of 0, in its place.
void insertNewton(ShockDriver& d, ErrMsg& err)
{
    // Must run after removeZeros, which would otherwise drop the zero inserted here.
    ShockResult& r = *d.result;
    const CondensedSystem& sys = d.model.system;
    std::int32_t found = 0, p = 0;
    services::gicfd(kNewtonVariable, sys.count, sys.names, 1, sys.count, found, p, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        services::zvtog("t", 0, R"(\n \%\% The Newton variable "$del_Newton" is not %s.)",
                        R"(\n   Did you use option NWT when you ran QUENDIL?)", R"(\x)", "in the model", " ", " ", 0,
                        0, 0.0f, 0.0f, err);
        if (!err.isError()) manref::manreftt("zkd3.7.6", "[See section 7.6 of ZKD-3.]", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Newton variable not found", err);
    }
    // The Newton correction is applied through the variable's shock column:
    // it must be exogenous, and its shock is the program's, not the user's.
    const std::string_view name = services::trimmedView(sys.names[at(p)]);
    if (d.closure.exo[at(p)] == 0) {
        say(R"(\n \%\% The Newton variable "%t" is not exogenous.)",
            R"(\n   It must be exogenous in the closure of a run with Newton corrections.)", R"(\x)", name, " ", 0, 0,
            err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Newton variable not exogenous", err);
    }
    // A shock already present would leave two claims on the same place, and the count is set to 1
    // below without regard to an earlier value.
    if (r.counts[at(p)] != 0) {
        say(R"(\n \%\% The Newton variable "%t" has been shocked.)",
            R"(\n   Its shocks are set by the program: remove the statement that shocks it.)", R"(\x)", name, " ",
            0, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Newton variable should not be shocked", err);
    }
    // s is the number of shocks belonging to variables before p, so the new value goes in place s
    // + 1.
    std::int64_t s = 0;
    for (std::int32_t i = 1; i < p; ++i) s += r.counts[at(i)];
    // The room for one more shock is tested before the values are shifted. The sum is taken in 64
    // bits and capped, so a total at the 32-bit limit can't overflow.
    services::incpar(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{r.total} + 1, 2147483647)),
                     static_cast<std::int32_t>(r.shock.size()), "MMSHK", err);
    if (kTrace.failed(err)) return;
    r.counts[at(p)] = 1;
    // Copies from the back because source and target overlap by all but one place. With counts 2,
    // 0, 1 and p = 2, s is 2: the third value moves to place 4, place 3 becomes 0 and the total
    // goes from 3 to 4. If no later variable is shocked the range is empty.
    std::copy_backward(r.shock.begin() + s, r.shock.begin() + r.total, r.shock.begin() + r.total + 1);
    r.shock[at(s + 1)] = 0.0f;
    ++r.total;
}

}  // namespace

// Runs the steps in order on driver.result, which the caller must supply together with its
// storage; the sizes must be final as well.
void pqshk(ShockDriver& d, ErrMsg& err)
{
    // 1. The sizes final and room for the shocks.
    (void)services::zvbnf1("mmrlr", err);
    if (kTrace.failed(err)) return;
    if (!d.sizesFinal) return kTrace.internal("E-Expect SZENDN true", err);
    if (d.result == nullptr) return kTrace.internal("E-No room for the shocks", err);
    ShockResult& r = *d.result;
    // 2. Whether the run recovers and has a Command file.
    int recovery = 0, commandFile = 0;
    // commandFile chooses between the terminal and the shock statements. recovery decides whether
    // a rejected set of shocks may be given again.
    services::zvrec(recovery, err);
    if (!err.isError()) services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    // 3. The data file of the closure closed.
    if (d.dataFile.number != nullptr && *d.dataFile.number != 0) {
        // A kind of 'h' needs the Header Array close; other kinds are closed as sequential files.
        if (d.dataFile.kind != nullptr && *d.dataFile.kind == 'h')
            harray::clnwhf(d.dataFile.unit, "keep", err);
        else
            services::clseq(d.dataFile.unit, "keep", err);
        if (kTrace.failed(err)) return;
        const int v = d.dataFile.version;
        // The entry number is an index here, so it is used before being set to 0. Version indices
        // 3 to 7 give 'd' and the others 'k': 5 gives 'd', 1 gives 'k'.
        tables::hsinc5().afs(*d.dataFile.number, v) = v >= 3 && v <= 7 ? 'd' : 'k';
        *d.dataFile.number = 0;
        if (d.dataFile.kind != nullptr) *d.dataFile.kind = ' ';
    }
    // 4. The components of the condensed system and the closure's maps.
    const CondensedSystem& sys = d.model.system;
    // tcol is the number of components of all condensed variables, kept in 64 bits. It sets the
    // length of the maps and is the figure removeZeros checks its walk against.
    std::int64_t tcol = 0;
    services::inttot(sys.count, sys.count, sys.components, tcol, err);
    if (kTrace.failed(err)) return;
    // Despite its name, exoMap is only the work map of removeZeros, where it marks shocked
    // components. shockMap is filled by the terminal choice.
    std::vector<char> exoMap, shockMap;
    std::vector<std::int32_t> components;
    if (!services::tryAllocate(exoMap, std::max<std::int64_t>(1, tcol), ' ') ||
        !services::tryAllocate(shockMap, std::max<std::int64_t>(1, tcol), ' ') ||
        !services::tryAllocate(components, std::max(1, d.mmcomp), 0))
        return kTrace.noMemory(err);
    // 5, 6. The shocked components and their values, at the terminal or from the shock statements.
    for (;;) {
        // This loop normally runs once. It repeats only when a variable of unspecified type was
        // shocked in a multi-step run and recovery is on.
        if (commandFile == 0) {
            chooseShocked(d, shockMap, tcol, err);
            // chooseShocked has already reported its own failure, so the error is only passed on,
            // not traced a second time.
            if (err.isError()) return;
            // xqshk fills places 1 to total of the shock vector, so the room must be checked
            // before any value is asked for.
            if (r.total > static_cast<std::int64_t>(r.shock.size())) {
                say(R"(\n **STOP because must increase parameter MMSHK (declared)",
                    " in subroutine SSEQB) to at least %i.", R"(\x)", " ", " ", r.total, 0, err);
                if (!err.isError())
                    services::zvto1(R"( (Total number of variables shocked is %i.)\n)", " ", r.total, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-MMSHK too small", err);
            }
            std::string fileName = services::blanks(512);
            xqshk(sys.count, sys.names, r.counts, r.shock, r.total, d.shockFileUnit, fileName, err);
            if (kTrace.failed(err)) return;
        } else {
            services::zvto1(R"(\n SHOCKS\n%s\n)", " ------", 0, err);
            if (kTrace.failed(err)) return;
            cmchsh(d.model, d.closure, d.settings, components, r, err);
            if (kTrace.failed(err)) return;
        }
        // One calculation with one pass needs no type check. One calculation of three passes does,
        // as either figure above 1 makes the run multi-step.
        if (d.calculations <= 1 && d.passes <= 1) break;
        std::int32_t untyped = 0;
        // Stops at the first shocked variable whose kind is not 'c', 'p' or 'n'; untyped keeps its
        // 1-based position, and 0 means none was found.
        for (std::int32_t i = 1; i <= sys.count && untyped == 0; ++i) {
            const char k = d.model.kinds[at(i)];
            if (k != 'c' && k != 'p' && k != 'n' && r.counts[at(i)] > 0) untyped = i;
        }
        if (untyped == 0) break;
        say(" Variable '%t' is of unspecified type, and so", "  cannot be shocked in a multi-step simulation.",
            R"(\x)", sys.names[at(untyped)], " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) return kTrace.fail("E-Unexpected input in non-recovery mode", err);
        services::zvto(R"(\n Please re-specify the shocks.)", err);
        if (kTrace.failed(err)) return;
    }
    // 7. The zero shocks removed.
    if (services::pqdebg()(kDebugKeepZeroShocks) == 0) {
        removeZeros(d, exoMap, tcol, err);
        if (err.isError()) return;
    }
    // 8. The Newton shocks inserted.
    if (d.newton) {
        // The Newton variable enters after the type check and the zero removal, so neither applies
        // to its shock.
        insertNewton(d, err);
        if (err.isError()) return;
    }
    // 9. The shocks on the shock file of a simulation.
    if (d.simulate) {
        // Only spans and counts are gathered here, no values are copied. They describe the result
        // as steps 7 and 8 left it, so this block can't move above them.
        ShockFileContent c;
        c.variables = sys.count;
        c.shock = r.shock;
        c.total = r.total;
        c.exogenous = {d.closure.exo, d.closure.exLength, d.closure.exList};
        c.endogenous = d.endogenous;
        c.shocked = {r.counts, r.listLength, r.list};
        writeShockFile(d.swkUnit, c, err);
        if (kTrace.failed(err)) return;
    }
    // 10. The complementarities' maps of the exogenous and shocked components.
    if (d.complementarityMaps && (d.subintervals > 1 || d.automaticAccuracy)) {
        // Both maps need one mark per component, so the smaller of the two decides: sizes 500 and
        // 400 with tcol 450 fail.
        const auto room = static_cast<std::int64_t>(std::min(d.cpxnap.size(), d.cpshap.size()));
        if (room < tcol) {
            say("DimCPAP=%i is too small. Needs to be at least TCOL=%i", R"(\x)", R"(\x)", " ", " ",
                static_cast<std::int32_t>(room), static_cast<std::int32_t>(tcol), err);
            if (kTrace.failed(err)) return;
            return kTrace.internal("E-DimCPAP too small", err);
        }
        // Marks exogenous components 'x' in the first map; the second, made from the final counts
        // and list, marks shocked ones 'y'. Both use 'n' for the rest.
        ssltc('x', 'n', d.closure.exo, d.closure.exList.first(static_cast<std::size_t>(d.closure.exLength)),
              sys.components, tcol, sys.count, d.cpxnap, 1, err);
        if (kTrace.failed(err)) return;
        ssltc('y', 'n', r.counts, std::span<const std::int32_t>(r.list).first(static_cast<std::size_t>(r.listLength)),
              sys.components, tcol, sys.count, d.cpshap, 1, err);
        if (kTrace.failed(err)) return;
    }
    // 11: the work arrays go with their vectors.
}

namespace {

constexpr RoutineTrace kXqshk{"XQSHK"};

// The shock file is closed (keep) on every way out once opened.
struct OpenShockFile {
    // Set open only after the file has really been opened; the destructor then closes it on an
    // early return.
    int unit = 0;
    bool open = false;
    ~OpenShockFile()
    {
        if (!open) return;
        // A separate ErrMsg takes any failure of this close, so the error that caused the early
        // return is not replaced.
        ErrMsg ignore;
        services::clseq(unit, "keep", ignore);
    }
};

void answer(std::string& a, std::string_view choices, ErrMsg& err)
{
    // Blanked first so that the reply to an earlier question can't be taken for this one.
    a = " ";
    command::ansck(a, choices, err);
}

}  // namespace

void xqshk(std::int32_t variables, std::span<const std::string> names, std::span<const std::int32_t> shocked,
           std::span<float> shock, std::int32_t total, int fileUnit, std::string& fileName, ErrMsg& err)
{
    // Hides the file-level kTrace, so that failures in this routine are reported under XQSHK.
    const RoutineTrace& kTrace = kXqshk;
    if (total < 0 || static_cast<std::size_t>(total) > shock.size()) return kTrace.internal("E-TSHOCK outside SHOCK", err);
    std::string a;
    // 1. Whether every shock is 1.
    services::zvto(R"(\n  Are all (repeat ALL) shocks equal to 1.0? [y/n])", err);
    if (!err.isError()) answer(a, "yn", err);
    if (kTrace.failed(err)) return;
    // 2. All shocks 1: done.
    if (a == "y") {
        std::fill_n(shock.begin(), total, 1.0f);
        services::zvto(R"( All shocks equal 1\%.)", err);
        if (!err.isError()) services::zvto1(" Total number of components shocked is %i.", " ", total, err);
        if (kTrace.failed(err)) return;
        return;
    }
    // 3. Otherwise the value of each shocked component, asked at the terminal.
    const auto room = static_cast<std::int32_t>(shock.size());
    // q is the number of values already in place; the next variable's values go to q + 1 up to q +
    // g.
    std::int64_t q = 0;
    for (std::int32_t i = 1; i <= variables; ++i) {
        const std::int32_t g = shocked[at(i)];
        if (g <= 0) continue;
        // Checked before storing: total was found to fit the shock vector on entry, so staying
        // within it keeps every write below inside the room.
        services::tstlei(q + g, total, "E 4 170", err);
        if (kTrace.checkFailed(err)) return;
        const std::string_view name = names[at(i)];
        if (g == 1) {
            services::zvto1(" Type in numerical shock for '%t'.", name, 0, err);
            if (!err.isError()) command::zvinrl(shock[at(q + 1)], err);
            if (kTrace.failed(err)) return;
            q += 1;
            continue;
        }
        services::zvto1(" Do you want uniform shocks for '%t'  [y/n]?", name, 0, err);
        if (!err.isError()) answer(a, "yn", err);
        if (kTrace.failed(err)) return;
        if (a == "y") {
            float value = 0.0f;
            services::zvto1(" Type in numerical uniform shock for '%t'.", name, 0, err);
            if (!err.isError()) command::zvinrl(value, err);
            if (kTrace.failed(err)) return;
            // With q = 3 and g = 4, places 4 to 7 receive the one value.
            std::fill_n(shock.begin() + q, g, value);
            q += g;
            continue;
        }
        services::zvtog("t", 0, R"(\n  Do you want to read the shocks for '%t')",
                        "   from a file [f] or the terminal [t] ?   ", R"(\x)", name, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (!err.isError()) answer(a, "ft", err);
        if (kTrace.failed(err)) return;
        if (a == "t") {
            services::zvtog("t", 0, " Type in the %i numerical shocks for '%t'", R"(\x)", R"(\x)", name, " ", " ",
                            g, 0, 0.0f, 0.0f, err);
            int done = 0;
            if (!err.isError())
                command::zvinra(0, "zv", room, shock, static_cast<std::int32_t>(q + 1), g, 1, done, err);
            if (kTrace.failed(err)) return;
            q += g;
            continue;
        }
        services::zvtog("t", 0, R"(\n  NAME OF FILE CONTAINING THE SHOCKS)", "  ----------------------------------",
                        R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        int echo = 0;
        services::zveci(echo, err);
        if (kTrace.failed(err)) return;
        // The echo is off only while the file is opened, and the saved setting is put back before
        // the error test, so a failed opening restores it too.
        services::zvseci(0);
        int opened = 0;
        services::opfile(fileUnit, "old", "formatted", fileName, opened, err);
        services::zvseci(echo);
        if (kTrace.failed(err)) return;
        if (opened == 0) return kTrace.fail("E-Shock file not opened", err);
        OpenShockFile file{fileUnit, true};
        harray::RealTextTransfer t;
        t.storage = 'v';
        t.knownSizes = 0;
        // The reader sees the vector from the variable's first place onward, so the file's first
        // value lands at q + 1.
        t.vector = shock.subspan(static_cast<std::size_t>(q));
        t.vectorSetting = "MMSHK in XQSHK";
        std::int32_t done = 0;
        harray::rwr7tx("r", fileUnit, t, done, err);
        if (kTrace.failed(err)) return;
        if (done == 0) return kTrace.fail("E-Error reading shocks", err);
        // The number of values is the product of the array's sizes: sizes 2 and 3, with the others
        // 1, give 6, which must equal g exactly.
        std::int64_t found = 1;
        for (std::int32_t s : t.sizes) found *= s;
        if (found != g) {
            services::zvto2i(R"(\n Expected %i values but found %i.)", R"(\x)", g,
                             static_cast<std::int32_t>(std::min<std::int64_t>(found, 2147483647)), err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Error reading shocks", err);
        }
        // Cleared before the explicit close, so that the destructor doesn't close again and a
        // failure of this close reaches err.
        file.open = false;
        services::clseq(fileUnit, "keep", err);
        if (kTrace.failed(err)) return;
        services::zvtoar("t", 0, room, shock, static_cast<std::int32_t>(q + 1), g, 1, err);
        if (kTrace.failed(err)) return;
        q += g;
    }
    // 4. Every shock has its value.
    services::tsteqi(q, total, "E 4 170", err);
    if (kTrace.checkFailed(err)) return;
}

}  // namespace closure
