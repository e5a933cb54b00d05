/*
 * Collects the descriptions of selected variables and equation blocks from the run's tables and
 * writes them as four-letter headers in type "ha" or "4b". pqwcva and pqwcei count the selection,
 * gather it into work arrays, optionally renumber the sets and then call wrvcal, wrvcst or wreqi;
 * wrvctp writes variable change types given by its caller. The writers send their arrays through
 * InfoWriter, which hides the difference between the two types. Argument sets travel as one list
 * laid end to end, with a separate array of counts saying how many belong to each item, so both
 * must stay in the same order.
 */
#include "auxfiles/varinfo.hpp"
#include "auxfiles/labelrecords.hpp"

#include <numeric>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

// The text ends up in long names alone. Any other letter, such as '?', gives no suffix.
std::string suffixOf(char which)
{
    if (which == 'c') return "(condensed only)";
    if (which == 'b') return "(condensed+backsolved)";
    return "";
}

// One header of either write type: a label record and labelled records in
// "4b", a Header Array header in "ha".
class InfoWriter {
public:
    // Keeps a reference to the caller's err, so the writer must not outlive it; an error from any
    // step is seen there by the caller.
    InfoWriter(int unit, std::string_view type, RoutineTrace trace, ErrMsg& err)
        : unit_(unit), ha_(type == "ha"), trace_(trace), err_(err)
    {
    }
    // Has to succeed before ints or strings is used: in "4b" it fetches the record limits that
    // those pass on, which are 0 until then. "ha" needs no limits.
    [[nodiscard]] bool start()
    {
        if (ha_) return true;
        mmrli_ = services::zvbnf1("mmrli", err_);
        mmrlch_ = services::zvbnf1("mmrlch", err_);
        return !trace_.failed(err_);
    }
    [[nodiscard]] bool ints(std::string_view header, std::span<const std::int32_t> v, std::int32_t n, std::string_view longName)
    {
        // Stands in for an empty list. It must be declared outside the choice below, because
        // values is a mere view and would otherwise point at a destroyed vector.
        const std::vector<std::int32_t> one{0};
        const auto values = v.empty() ? std::span<const std::int32_t>(one) : v;   // declared size at least 1
        // In "4b" the name goes out as a record of its own before the data; if that fails, no data
        // records follow. The long name is dropped in that type.
        if (ha_)
            harray::putiv(unit_, header, values, 1, n, 1, services::padded(longName, 70), err_);
        else if (label(header))
            harray::wr1i1b(unit_, values, 1, n, mmrli_, "    ", err_);
        return !trace_.failed(err_);
    }
    [[nodiscard]] bool strings(std::string_view header, std::span<const std::string> v, std::int32_t n, std::int32_t length,
                 std::string_view longName)
    {
        const std::vector<std::string> one{std::string(static_cast<std::size_t>(length), ' ')};
        const auto values = v.empty() ? std::span<const std::string>(one) : v;
        if (ha_)
            harray::putcv(unit_, header, values, length, 1, n, length, services::padded(longName, 70), err_);
        else if (label(header))
            harray::wr1c1b(unit_, values, length, 1, n, mmrlch_, "    ", err_);
        return !trace_.failed(err_);
    }

private:
    [[nodiscard]] bool label(std::string_view header)
    {
        // No trace is added here; the calling method does that through its own closing check.
        writeHeaderRecord(unit_, header, err_);
        return !err_.isError();
    }
    int unit_;
    bool ha_;
    RoutineTrace trace_;
    ErrMsg& err_;
    std::int32_t mmrli_ = 0, mmrlch_ = 0;
};

[[nodiscard]] bool knownType(std::string_view type, RoutineTrace trace, ErrMsg& err)
{
    if (type == "ha" || type == "4b") return true;
    trace.unexpected("WriteType:", type, err);
    return false;
}

[[nodiscard]] bool knownWhich(std::string_view type, char which, RoutineTrace trace, ErrMsg& err)
{
    // The letter does no more than choose long names, which "4b" does not store, so it is checked
    // for "ha" alone.
    if (type != "ha" || which == 'c' || which == 'b' || which == '?') return true;
    trace.unexpected("WhichVar:", std::string(1, which), err);
    return false;
}

// Argument sets renumbered as on a file without the post-simulation sets.
[[nodiscard]] bool orderNumbered(std::vector<std::int32_t>& args, RoutineTrace trace, ErrMsg& err)
{
    const std::int32_t numst = tables::hsinc5().numst;
    std::vector<std::int32_t> ord;
    // One element is allocated even when there are no sets, but the span passed on below covers
    // exactly numst of them.
    if (!services::tryAllocate(ord, std::max<std::int32_t>(numst, 1), 0)) {
        trace.noMemory(err);
        return false;
    }
    tables::pqords(std::span<std::int32_t>(ord.data(), static_cast<std::size_t>(numst)), err);
    if (trace.failed(err)) return false;
    // Replaces the numbers in place. With three sets of which the second is left out, the order
    // numbers are 1, 0, 2, so arguments {3, 2} become {2, 0}. Numbers outside 1 to numst stay as
    // they are, including the 0 that fills an otherwise empty list.
    for (std::int32_t& s : args)
        if (s >= 1 && s <= numst) s = ord[static_cast<std::size_t>(s - 1)];
    return true;
}

}  // namespace

// nargs must hold at least n counts, as they are summed before any other check on them. labels
// belong to the same n variables in the same order.
void wrvcal(int unit, std::string_view type, char which, std::int32_t n, std::span<const std::int32_t> nargs,
            std::span<const std::int32_t> args, std::span<const std::string> labels, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRVCAL"};
    if (!knownType(type, kTrace, err) || !knownWhich(type, which, kTrace, err)) return;
    // Summed in 64 bits so that large counts cannot wrap round before the comparison with the size
    // of args.
    const std::int64_t t = std::accumulate(nargs.begin(), nargs.begin() + n, std::int64_t{0});
    services::tstlei(t, static_cast<std::int64_t>(args.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    const std::string suffix = suffixOf(which);
    InfoWriter w(unit, type, kTrace, err);
    // The chain stops at the first failure, so VCAR is not attempted after a failed VCNA, nor VCLB
    // after a failed VCAR.
    if (!w.start() || !w.ints("VCNA", nargs, n, "VCNIND - number of arguments for variables " + suffix) ||
        !w.ints("VCAR", args, static_cast<std::int32_t>(t), "VCSTN - arguments for variables " + suffix) ||
        !w.strings("VCLB", labels, n, 80, "VCLB - labelling information for variables " + suffix))
        return;
}

void wrvcst(int unit, std::string_view type, std::int32_t n, std::span<const std::string> status, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRVCST"};
    if (!knownType(type, kTrace, err)) return;
    InfoWriter w(unit, type, kTrace, err);
    // Each status is a single character, hence the string length of 1.
    if (!w.start() ||
        !w.strings("VCST", status, n, 1, "VCSTAT(NUMBVC) c=condensed b=backsolved [condensed+backsolve var only]"))
        return;
}

void wreqi(int unit, std::string_view type, std::int32_t n, std::span<const std::string> names,
           std::span<const std::int32_t> sizes, std::span<const std::int32_t> nargs, std::span<const std::int32_t> args,
           std::span<const std::string> labels, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WREQI"};
    if (!knownType(type, kTrace, err)) return;
    // The counts decide how much of args is written. Counts {1, 2} need three entries, and a
    // shorter args is refused before the first header goes out.
    const std::int64_t t = std::accumulate(nargs.begin(), nargs.begin() + n, std::int64_t{0});
    services::tstlei(t, static_cast<std::int64_t>(args.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    InfoWriter w(unit, type, kTrace, err);
    // EQNA must be read together with EQAR: the first gives the number of entries each block takes
    // from the second.
    if (!w.start() || !w.strings("EQNM", names, n, 20, "Equation block names") ||
        !w.ints("EQSZ", sizes, n, "Number of equations in each block") ||
        !w.ints("EQNA", nargs, n, "Number of all quantifiers in each equation block") ||
        !w.ints("EQAR", args, static_cast<std::int32_t>(t), "Set numbers equation block quantifiers range over") ||
        !w.strings("EQLB", labels, n, 80, "Equation block labelling information"))
        return;
}

void wrvctp(int unit, std::string_view type, char which, std::int32_t n, std::span<const std::string> types,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRVCTP"};
    if (!knownType(type, kTrace, err) || !knownWhich(type, which, kTrace, err)) return;
    // '?' falls to the general name for all variables. In "4b" any letter gets this far, but the
    // name is then not written.
    const std::string longName = which == 'c'   ? "CVCTP(NUMCVC) p=%-change, c=change [condensed var only]"
                                 : which == 'b' ? "BVCTP(NUMBVC) p=%-change, c=change [condensed+backsolved var only]"
                                                : "VCTP(NUMVC) p=%-change, c=change";
    std::string echo(5, ' ');
    if (type == "ha") {
        services::zveha(echo, err);
        if (!err.isError()) services::zvseha("off", err);
        if (kTrace.failed(err)) return;
    }
    InfoWriter w(unit, type, kTrace, err);
    if (!w.start() || !w.strings("VCTP", types, n, 1, longName)) return;
    if (type == "ha") {
        // The setting was fetched into a five-character field, so its trailing blanks are removed
        // before it is put back.
        services::zvseha(services::trimmedView(echo), err);
        if (kTrace.failed(err)) return;
    }
}

void pqwcva(std::string_view action, int unit, std::string_view type, bool orderNumbers, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWCVA"};
    if (action != "c" && action != "b") return kTrace.internal("E-Unexpected ACTION", err);
    const auto& m = tables::hsinc1();
    // Action "c" takes condensed variables; "b" takes those and the backsolved ones. Both passes
    // below use this one test, so the count and the collection cannot disagree about the choice.
    auto selected = [&](std::int32_t v) {
        const char s = m.vcstat(v);
        return s == 'c' || (action == "b" && s == 'b');
    };
    // First pass: finds the number of variables and of their arguments, which fix the sizes of the
    // work arrays.
    std::int32_t n = 0;
    std::int64_t t = 0;
    for (std::int32_t v = 1; v <= m.numvc; ++v)
        if (selected(v)) {
            ++n;
            t += m.vcnind(v);
        }
    // The collection arrays live only for this call and go on every way out.
    std::vector<std::int32_t> nargs, args;
    std::vector<std::string> labels, status;
    // args has at least one element even when no selected variable has an argument; the count of 0
    // then keeps that filler out of the file.
    if (!services::tryAllocate(nargs, n, 0) || !services::tryAllocate(args, std::max<std::int64_t>(t, 1), 0) ||
        !services::tryAllocate(labels, n, std::string(80, ' ')) || !services::tryAllocate(status, n, std::string(1, ' ')))
        return kTrace.noMemory(err);
    // p is the number of table entries before the current variable's arguments, while appended is
    // the next free place in args.
    std::int64_t p = 0;
    std::int32_t k = 0;
    std::int64_t appended = 0;
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        if (selected(v)) {
            nargs[static_cast<std::size_t>(k)] = m.vcnind(v);
            labels[static_cast<std::size_t>(k)] = services::padded(m.vclb(v), 80);
            status[static_cast<std::size_t>(k)] = std::string(1, m.vcstat(v));
            for (std::int32_t a = 1; a <= m.vcnind(v); ++a) args[static_cast<std::size_t>(appended++)] = m.vcstn(p + a);
            ++k;
        }
        // Must advance for unselected variables too. With argument counts 1, 2, 1 and the second
        // variable skipped, p runs 0, 1, 3, and the third variable reads entry 4.
        p += m.vcnind(v);
    }
    // Both passes must have met the same variables and arguments; otherwise the arrays would not
    // match the counts written with them.
    if (appended != t || k != n) return kTrace.internal("E-Count problem", err);
    // Renumbering comes after the collection, since p and the table entries work with the run's
    // own set numbers, and before the write, so that the file holds order numbers.
    if (orderNumbers && !orderNumbered(args, kTrace, err)) return;
    if (n == 0) return kTrace.internal("E-Unexpected TempNUMVC", err);
    wrvcal(unit, type, action[0], n, nargs, args, labels, err);
    if (kTrace.failed(err)) return;
    // With "c" every status would be 'c', so VCST is written for the mixed selection of "b" alone.
    if (action == "b") {
        wrvcst(unit, type, n, status, err);
        if (kTrace.failed(err)) return;
    }
}

void pqwcei(int unit, bool orderNumbers, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWCEI"};
    const auto& m = tables::hsinc1();
    // The type comes from the run control and not from the caller, so it must be set to suit the
    // opened unit before this call.
    const std::string type = services::zvbas1().programeqfilewritetype;
    std::int32_t n = 0;
    std::int64_t t = 0;
    // Condensed blocks alone are counted; backsolved ones are passed over, and no action widens
    // the choice as in pqwcva.
    for (std::int32_t e = 1; e <= m.numeq; ++e)
        if (m.eqstat(e) == 'c') {
            ++n;
            t += m.eqnind(e);
        }
    std::vector<std::string> names, labels;
    std::vector<std::int32_t> sizes, nargs, args;
    if (!services::tryAllocate(names, n, std::string(20, ' ')) || !services::tryAllocate(sizes, n, 0) ||
        !services::tryAllocate(nargs, n, 0) || !services::tryAllocate(args, std::max<std::int64_t>(t, 1), 0) ||
        !services::tryAllocate(labels, n, std::string(80, ' ')))
        return kTrace.noMemory(err);
    std::int64_t p = 0;
    std::int32_t k = 0;
    std::int64_t appended = 0;
    for (std::int32_t e = 1; e <= m.numeq; ++e) {
        if (m.eqstat(e) == 'c') {
            if (m.neq(e) < 0) return kTrace.internal("E-Expected EQSZ > 0", err);
            names[static_cast<std::size_t>(k)] = services::padded(m.eqnam(e), 20);
            nargs[static_cast<std::size_t>(k)] = m.eqnind(e);
            labels[static_cast<std::size_t>(k)] = services::padded(m.eqlb(e), 80);
            sizes[static_cast<std::size_t>(k)] = m.neq(e);
            for (std::int32_t a = 1; a <= m.eqnind(e); ++a) args[static_cast<std::size_t>(appended++)] = m.eqstn(p + a);
            // A block that is neither condensed nor backsolved must have no equations. Status 'o'
            // with size 0 passes and with size 2 is refused, while a backsolved block may have any
            // size.
            ++k;
        } else if (m.eqstat(e) != 'b' && m.neq(e) != 0) {
            return kTrace.internal("E-Expected EQSZ = 0", err);
        }
        // Moves past this block's quantifiers whether or not it was collected, to keep p in step
        // with the table.
        p += m.eqnind(e);
    }
    if (appended != t || k != n) return kTrace.internal("E-Count problem", err);
    if (orderNumbers && !orderNumbered(args, kTrace, err)) return;
    if (n == 0) return kTrace.internal("E-Unexpected TempNUMEQ2", err);
    // Reached after all the table checks, so a model refused above leaves none of these headers on
    // the file.
    wreqi(unit, type, n, names, sizes, nargs, std::span<const std::int32_t>(args.data(), args.size()), labels, err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
