/*
 * Writes set names, sizes, elements and subset mappings under headers, and reads them back into
 * the caller's spans or into the stores hsinc3, hsinc5 and hsinc6. The writers share a start step
 * that settles the file form and which sets are left out. When sets are left out, set numbers and
 * start positions are rewritten to fit those that remain. For a BCV file the calls build on each
 * other: pqntb1 gives the counts, pqrtb1 loads the tables, pqszub settles the upper sizes and
 * numst, and pqrtb2 loads the elements last because it overwrites a table that pqszub still needs.
 */
#include "auxfiles/setheaders.hpp"
#include "auxfiles/labelrecords.hpp"

#include <array>
#include <vector>

#include "blocks/pqtpsi.hpp"
#include "harray/core/records.hpp"
#include "harray/headersearch.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"
#include "tables/stores.hpp"

namespace auxfiles {

using services::FArray;
using services::RoutineTrace;

namespace {

// The writers' common start: the write type, the record limits, and the
// post-simulation filter (sets marked "y" left out when both switches are on).
struct SetWriter {
    int unit;
    bool ha;
    RoutineTrace trace;
    ErrMsg& err;
    // Record limits, looked up for type "4b" only; they stay 0 for "ha", where they are not used.
    std::int32_t mmrli = 0, mmrlch = 0;
    bool filterOn = false;      // both switches on
    bool filterSets = false;    // and some set marked "y"
    std::int32_t nord = 0;      // sets marked "n"

    // Must succeed before kept, setsWritten or the write methods are used, since it sets the form,
    // the limits and the filter they depend on. A false result means err is already set.
    [[nodiscard]] bool start(std::string_view type, bool s1, bool s2)
    {
        if (type != "ha" && type != "4b") {
            trace.unexpected("WriteType:", type, err);
            return false;
        }
        ha = type == "ha";
        if (!ha) {
            mmrli = services::zvbnf1("mmrli", err);
            mmrlch = services::zvbnf1("mmrlch", err);
            if (trace.failed(err)) return false;
        }
        const auto& t = tables::hsinc5();
        filterOn = s1 && s2;
        // With the filter off, all sets count as kept and their marks are not looked at.
        nord = t.numst;
        if (!filterOn) return true;
        if (t.stpostsim.size() < t.numst) {
            trace.internal("E-DimSTPostsim error", err);
            return false;
        }
        nord = 0;
        // Each mark must be "n" or "y". The "?" that pqrxt1 puts into unused entries is refused
        // here if numst has grown over them without their marks being set.
        for (std::int32_t i = 1; i <= t.numst; ++i) {
            const char c = t.stpostsim(i);
            if (c != 'n' && c != 'y') {
                trace.unexpected("STPostsim value:", std::string(1, c), err);
                return false;
            }
            if (c == 'n') ++nord;
        }
        // If no set is marked "y" there is nothing to leave out, and the writers take the plain
        // path although both switches are on.
        filterSets = nord < t.numst;
        return true;
    }
    [[nodiscard]] bool kept(std::int32_t i) const { return !filterSets || tables::hsinc5().stpostsim(i) == 'n'; }
    std::int32_t setsWritten() const { return filterSets ? nord : tables::hsinc5().numst; }

    [[nodiscard]] bool label(std::string_view name)
    {
        writeHeaderRecord(unit, name, err);
        return !trace.failed(err);
    }
    // For "ha" the array goes out under its own header. For "4b" a header record is written first,
    // unless label4b is empty, which is how several vectors follow one record. If that record
    // fails, the vector is skipped and the last line reports the error.
    [[nodiscard]] bool strings(std::string_view header, std::string_view label4b, std::span<const std::string> v, std::int32_t n,
                 std::int32_t length, std::string_view longName)
    {
        // A table not yet allocated gives an empty span; one blank element stands in for it, so
        // that the writer gets a declared size of at least 1.
        const std::vector<std::string> one{std::string(static_cast<std::size_t>(length), ' ')};
        const auto values = v.empty() ? std::span<const std::string>(one) : v;
        if (ha)
            harray::putcv(unit, header, values, length, 1, n, length, services::padded(longName, 70), err);
        else if (label4b.empty() || label(label4b))
            harray::wr1c1b(unit, values, length, 1, n, mmrlch, "    ", err);
        return !trace.failed(err);
    }
    [[nodiscard]] bool ints(std::string_view header, std::string_view label4b, std::span<const std::int32_t> v, std::int32_t n,
              std::string_view longName)
    {
        const std::vector<std::int32_t> one{0};
        const auto values = v.empty() ? std::span<const std::int32_t>(one) : v;
        if (ha)
            harray::putiv(unit, header, values, 1, n, 1, services::padded(longName, 70), err);
        else if (label4b.empty() || label(label4b))
            harray::wr1i1b(unit, values, 1, n, mmrli, "    ", err);
        return !trace.failed(err);
    }
    // The entries of the sets written, in set order.
    template <class T, class F>
    [[nodiscard]] bool collect(std::vector<T>& out, F value, std::string_view countMessage)
    {
        const auto& t = tables::hsinc5();
        // At least one entry is allocated even when no set is written, so the result is not an
        // empty span.
        if (!services::tryAllocate(out, std::max(setsWritten(), 1), T{})) {
            trace.noMemory(err);
            return false;
        }
        std::int32_t k = 0;
        for (std::int32_t i = 1; i <= t.numst; ++i)
            if (kept(i)) {
                // The test keeps the store inside the vector should the marks and the earlier
                // count disagree. k goes on counting, so the comparison after the loop reports the
                // difference.
                if (k < setsWritten()) out[static_cast<std::size_t>(k)] = value(i);
                ++k;
            }
        if (k != setsWritten()) {
            trace.internal(countMessage, err);
            return false;
        }
        return true;
    }
};

// Pads the set number with zeros to three digits: 7 gives "E007" and 42 gives "E042". From 1000 on
// the result has five characters and no longer fits a header, which is why the callers stop at
// 999.
std::string elementLabel(std::int32_t set)
{
    std::string digits = std::to_string(set);
    return "E" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

}  // namespace

void wrsts(int unit, std::string_view type, bool s1, bool s2, ErrMsg& err)
{
    SetWriter w{unit, true, RoutineTrace{"WRSTS"}, err};
    if (!w.start(type, s1, s2)) return;
    const auto& t = tables::hsinc5();
    std::vector<std::string> names, labels;
    std::vector<std::int32_t> sizes;
    // The three tables pass through the same filter in the same order, so entry k of each belongs
    // to the same set on the file.
    if (!w.collect(names, [&](std::int32_t i) { return services::padded(t.stnm(i), 12); }, "E-NumOrdSets problem") ||
        !w.collect(sizes, [&](std::int32_t i) { return t.ssz(i); }, "E-NumOrdSets problem") ||
        !w.collect(labels, [&](std::int32_t i) { return services::padded(t.stlb(i), 80); }, "E-NumOrdSets problem"))
        return;
    const std::int32_t n = w.setsWritten();
    // The sizes go under "SSZ " in type "ha" but "STSZ" in type "4b". rdsts looks for the same
    // names, so a change here must be made there too.
    if (!w.strings("STNM", "STNM", names, n, 12, "STNAM(NUMST) - names of the sets") ||
        !w.ints("SSZ ", "STSZ", sizes, n, "SSZ(NUMST) - sizes of the sets") ||
        !w.strings("STLB", "STLB", labels, n, 80, "STLB(NUMST) - labelling information for the sets"))
        return;
}

// The STEL array and the optional ELAD are written as Header Array arrays in both types; "4b" adds
// one labelled group per known set before them.
void wrstel(int unit, std::string_view type, bool s1, bool s2, bool writeElad, ErrMsg& err)
{
    SetWriter w{unit, true, RoutineTrace{"WRSTEL"}, err};
    if (!w.start(type, s1, s2)) return;
    const auto& t = tables::hsinc5();
    const auto& store = tables::hsinc3();
    std::vector<std::string> status;
    if (!w.collect(status, [&](std::int32_t i) { return std::string(1, t.stelst(i)); }, "E-NumOrdSets problem")) return;
    if (!w.strings("ELST", "ELST", status, w.setsWritten(), 1,
                   "STELST(NUMST) - whether sets have known elements (k means known)"))
        return;
    // total counts the known sets that are kept, while position steps over each known set, kept or
    // not, because the store still contains them. With known sets of sizes 3, 5, 2 and the second
    // left out, total is 5 and the groups start at 1, 4 and 9.
    std::int64_t total = 0;
    std::int64_t position = 1;
    for (std::int32_t i = 1; i <= t.numst; ++i) {
        // Sets without known elements have no names in the store, so they get no group and do not
        // move the position.
        if (t.ssz(i) < 0 || t.stelst(i) != 'k') continue;
        if (w.kept(i)) total += t.ssz(i);
        if (!w.ha) {
            if (i > 999) {
                services::zvto1("Unable to write header Eddd for set %i", "", i, err);
                return w.trace.internal("E - too many sets", err);
            }
            if (!w.label(elementLabel(i))) return;
            harray::wr1c1b(unit, whole(store.stel), 12, static_cast<std::int32_t>(position), t.ssz(i), w.mmrlch, "    ",
                           err);
            if (w.trace.failed(err)) return;
            position += t.ssz(i);
        }
    }
    // The writes below pass 12 as the length of an element name; the first entry is tested as a
    // sample of the store.
    if (store.stel.size() > 0 && store.stel(1).size() != 12) return w.trace.internal("E-Unexpected size of STEL(1)", err);
    const std::string stelName = "STEL array";
    // With no set left out, the first total entries of the store are the array. This relies on the
    // known sets lying one after another from position 1.
    if (!w.filterSets) {
        const std::vector<std::string> none{std::string(12, ' ')};   // a store not yet allocated: declared size 1
        harray::putcv(unit, "STEL", store.stel.size() > 0 ? whole(store.stel) : std::span<const std::string>(none), 12, 1,
                      static_cast<std::int32_t>(total), 12, services::padded(stelName, 70), err);
        if (w.trace.failed(err)) return;
    } else {
        std::vector<std::string> gathered;
        if (!services::tryAllocate(gathered, std::max<std::int64_t>(total, 1), std::string(12, ' ')))
            return w.trace.noMemory(err);
        std::int64_t k = 0;
        // elad gives the position of a set's first element, so the names of the kept sets are
        // picked out of the full store and packed together in set order.
        for (std::int32_t i = 1; i <= t.numst; ++i) {
            if (t.stpostsim(i) != 'n' || t.stelst(i) != 'k') continue;
            // The counting loop passes over a negative size, but a kept set that is marked known
            // and has one stops the write here.
            if (t.ssz(i) < 0) return w.trace.internal("E-STSZ should not be negative here", err);
            for (std::int32_t e = 0; e < t.ssz(i) && k < total; ++e) gathered[static_cast<std::size_t>(k++)] = store.stel(t.elad(i) + e);
        }
        if (k != total) return w.trace.internal("E-NumEltToWrite2 problem", err);
        harray::putcv(unit, "STEL", gathered, 12, 1, static_cast<std::int32_t>(total), 12, services::padded(stelName, 70),
                      err);
        if (w.trace.failed(err)) return;
    }
    if (!writeElad) return;
    if (w.filterSets) {
        std::vector<std::int32_t> elad;
        // Start positions are worked out anew for the packed array. Kept sets of sizes 3 (known),
        // 4 (not known) and 2 (known) get 1, 4 and 4, since only known sets take up room. This
        // works because collect asks for each kept set once and in set order.
        std::int32_t next = 1;
        if (!w.collect(elad,
                       [&](std::int32_t i) {
                           const std::int32_t at = next;
                           if (t.stelst(i) == 'k' && t.ssz(i) >= 0) next += t.ssz(i);
                           return at;
                       },
                       "E-NumOrdSets3 problem"))
            return;
        harray::putiv(unit, "ELAD", elad, 1, w.nord, 1, services::padded("ELAD array", 70), err);
    } else {
        harray::putiv(unit, "ELAD", whole(t.elad), 1, t.numst, 1, services::padded("ELAD array", 70), err);
    }
    if (w.trace.failed(err)) return;
}

// Writes the set types, then for each subset the small set, big set, offset and mapping start, and
// last the mapping values. Set numbers and starts are rewritten when sets or subsets are left out.
void wrssmp(int unit, std::string_view type, bool s1, bool s2, ErrMsg& err)
{
    SetWriter w{unit, true, RoutineTrace{"WRSSMP"}, err};
    if (!w.start(type, s1, s2)) return;
    const auto& t = tables::hsinc5();
    std::int32_t nordss = t.numss;
    bool filterSubsets = false;
    if (w.filterOn) {
        nordss = 0;
        // Subset marks follow the same rule as set marks: a letter other than "n" or "y" is an
        // error.
        for (std::int32_t j = 1; j <= t.numss; ++j) {
            const char c = t.sspostsim(j);
            if (c != 'n' && c != 'y') return w.trace.unexpected("SSPostsim value:", std::string(1, c), err);
            if (c == 'n') ++nordss;
        }
        // Leaving out a set shifts the numbers of the sets after it, so the subset tables must be
        // rebuilt even when each subset is itself kept.
        filterSubsets = w.filterSets || nordss < t.numss;
    }
    std::vector<std::string> types;
    if (!w.collect(types, [&](std::int32_t i) { return std::string(1, t.sttp(i)); }, "E-NumOrdSets problem")) return;
    if (!w.strings("STTP", "STTP", types, w.setsWritten(), 1,
                   "STTP(NUMST) - set types (n=nonintertemporal, i=intertemporal)"))
        return;
    const std::string_view small = "SSLTSN(NUMSS) - Subsets. Small set numbers";
    const std::string_view big = "SSBGSN(NUMSS) - Subsets. Big set numbers";
    const std::string_view offsets = "SSIOS(NUMSS) - Subsets. Offsets when sets are intertemporal";
    const std::string_view starts = "SSMPST(NUMSS) - Start position in SSMP of subset mappings";
    const std::string_view maps = "SSMP(NSSMP) - Values of subset mappings - starts at header SSMS";
    // In type "4b" the four vectors with one entry per subset follow a single record "SSI1" and
    // are known by their order, while the mapping values have a record of their own. In type "ha"
    // each of the five has its own header.
    auto writeAll = [&](std::span<const std::int32_t> ls, std::span<const std::int32_t> bs,
                        std::span<const std::int32_t> io, std::span<const std::int32_t> st, std::int32_t n,
                        std::span<const std::int32_t> mp, std::int32_t m) {
        if (!w.ha && !w.label("SSI1")) return false;
        return w.ints("SSLS", "", ls, n, small) && w.ints("SSBS", "", bs, n, big) && w.ints("SSIO", "", io, n, offsets) &&
               w.ints("SSMS", "", st, n, starts) && w.ints("SSMP", "SSMP", mp, m, maps);
    };
    if (!filterSubsets) {
        // The result can be ignored, because a failure is already recorded in err and nothing
        // follows.
        writeAll(whole(t.ssltsn), whole(t.ssbgsn), whole(t.ssios), whole(t.ssmpst), t.numss, whole(tables::hsinc6().ssmp),
                 blocks::pqtpsi().nssmp);
        return;
    }
    std::vector<std::int32_t> ord;
    // ord is indexed by the old set number less one and gives the number written in its place.
    if (!services::tryAllocate(ord, std::max<std::int32_t>(t.numst, 1), 0)) return w.trace.noMemory(err);
    tables::pqords(std::span<std::int32_t>(ord.data(), static_cast<std::size_t>(t.numst)), err);
    if (w.trace.failed(err)) return;
    std::vector<std::int32_t> ls, bs, io, st, mp;
    const auto n = static_cast<std::size_t>(std::max(nordss, 1));
    std::int64_t m = 0;
    // A mapping has one value per element of the small set, so the values needed are the sizes of
    // the small sets added up, with a negative size taken as 0.
    for (std::int32_t j = 1; j <= t.numss; ++j)
        if (t.sspostsim(j) == 'n') m += std::max(t.ssz(t.ssltsn(j)), 0);
    if (!services::tryAllocate(ls, static_cast<std::int64_t>(n), 0) || !services::tryAllocate(bs, static_cast<std::int64_t>(n), 0) ||
        !services::tryAllocate(io, static_cast<std::int64_t>(n), 0) || !services::tryAllocate(st, static_cast<std::int64_t>(n), 0) ||
        !services::tryAllocate(mp, std::max<std::int64_t>(m, 1), 0))
        return w.trace.noMemory(err);
    std::int32_t k = 0;
    std::int64_t index = 0;
    for (std::int32_t j = 1; j <= t.numss; ++j) {
        if (t.sspostsim(j) != 'n') continue;
        // Keeps the stores below inside vectors that were sized from the first count.
        if (k >= nordss) return w.trace.internal("E-NumOrdSubsets2 problem", err);
        const auto kk = static_cast<std::size_t>(k++);
        ls[kk] = ord[static_cast<std::size_t>(t.ssltsn(j) - 1)];
        bs[kk] = ord[static_cast<std::size_t>(t.ssbgsn(j) - 1)];
        io[kk] = t.ssios(j);
        // Starts count from 1: two kept subsets whose small sets have 2 and 3 elements start at 1
        // and 3, and five values are written.
        st[kk] = static_cast<std::int32_t>(index + 1);
        const std::int32_t size = t.ssz(t.ssltsn(j));
        // The values are copied as they stand from the subset's old start; only set numbers and
        // starts change. For a negative size nothing is copied and index stays put.
        for (std::int32_t e = 0; e < size; ++e) mp[static_cast<std::size_t>(index + e)] = tables::hsinc6().ssmp(t.ssmpst(j) + e);
        if (size > 0) index += size;
    }
    if (k != nordss) return w.trace.internal("E-NumOrdSubsets2 problem", err);
    writeAll(ls, bs, io, st, nordss, mp, static_cast<std::int32_t>(m));
}

// In type "4b" a missing header ends the read with found false and no error, possibly with some of
// the tables already filled. The caller must therefore test found as well as err.
void rdsts(int unit, bool writeTypeKnown, std::string_view writeType, std::string_view paramName, bool& found,
           std::int32_t& numst, std::span<std::string> names, std::span<std::int32_t> sizes,
           std::span<std::string> labels, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDSTS"};
    std::string type = services::padded(writeType, 2);
    if (!writeTypeKnown) {
        harray::zvflwt("rd", unit, type, err);
        if (kTrace.failed(err)) return;
    }
    found = false;
    if (type == "4b") {
        std::string buffer(4, ' ');
        std::int32_t present = 0;
        harray::psfils(unit, "STNM", buffer, present, err);
        if (kTrace.failed(err) || present == 0) return;
        // This first read sets numst; the sizes and labels that follow must have the same number
        // of entries.
        harray::r1c1bd(unit, paramName, names, 12, 1, numst, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        harray::psfils(unit, "STSZ", buffer, present, err);
        if (kTrace.failed(err) || present == 0) return;
        std::int32_t n = 0;
        harray::r1i1bd(unit, paramName, sizes, 1, n, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        services::tsteqi(n, numst, "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
        harray::psfils(unit, "STLB", buffer, present, err);
        if (kTrace.failed(err) || present == 0) return;
        harray::r1c1bd(unit, paramName, labels, 80, 1, n, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        services::tsteqi(n, numst, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
        found = true;
        return;
    }
    std::int32_t length = 0;
    std::string longName = services::blanks(70);
    harray::getcvn(unit, "STNM", names, 12, 1, numst, length, longName, err);
    if (kTrace.failed(err)) return;
    if (length != 12) return kTrace.internal("E-NCRead/LLST problem", err);
    // The expected number of rows is the numst just read with the names, so the sizes cannot
    // belong to a different number of sets.
    harray::getimc(unit, "SSZ ", sizes, static_cast<std::int32_t>(sizes.size()), 1, numst, 1, longName, err);
    if (kTrace.failed(err)) return;
    std::int32_t n = 0;
    harray::getcvn(unit, "STLB", labels, 80, 1, n, length, longName, err);
    if (kTrace.failed(err)) return;
    // The elements must have exactly the width the names and labels are declared with; another
    // length on the file is refused.
    if (length != 80) return kTrace.internal("E-NCRead/LLABEL problem", err);
    found = true;
}

// Finds out how many element names the file holds without loading them, so that room can be made
// first. status is filled only when there is no STEL header.
void zvhmel(int unit, std::int32_t numst, std::span<const std::int32_t> sizes, bool& found,
            std::span<std::string> status, std::int32_t& elements, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVHMEL"};
    std::int32_t present = 0;
    harray::ps4bfs(unit, "STEL", present, err);
    if (kTrace.failed(err)) return;
    if (present != 0) {
        found = true;
        // The array's first dimension is the answer, so neither the sizes nor the status letters
        // are needed in this case.
        harray::hahmd1(unit, "STEL", elements, err);
        if (kTrace.failed(err)) return;
        return;
    }
    std::string buffer(4, ' ');
    harray::psfils(unit, "ELST", buffer, present, err);
    if (kTrace.failed(err)) return;
    elements = 0;
    found = present != 0;
    if (!found) return;
    std::int32_t n = 0;
    harray::r1c1bd(unit, "MMNST", status, 1, 1, n, "    ", buffer, err);
    if (kTrace.failed(err)) return;
    if (n != numst) return kTrace.internal("E-NUMST problem", err);
    // Without STEL the total is the sum of the sizes of the known sets: sizes 3, 4, 2 with status
    // k, u, k give 5.
    for (std::int32_t i = 0; i < numst; ++i)
        if (sizes[static_cast<std::size_t>(i)] >= 0 && status[static_cast<std::size_t>(i)] == "k")
            elements += sizes[static_cast<std::size_t>(i)];
}

// Reads the status letters, then the start positions, then the names, each step depending on the
// one before. In type "4b" numst is the count the file must match; in type "ha" it is overwritten
// with the count found on the file.
void rdste2(int unit, bool writeTypeKnown, std::string_view writeType, std::int32_t& numst,
            std::span<const std::int32_t> sizes, ElementTables x, bool& startsFound, bool& elementsFound,
            std::int32_t& elements, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDSTE2"};
    std::string type = services::padded(writeType, 2);
    if (!writeTypeKnown) {
        harray::zvflwt("rd", unit, type, err);
        if (kTrace.failed(err)) return;
    }
    // Cleared before the first search, so an early return for a missing ELST reports nothing found
    // instead of old values.
    elementsFound = false;
    startsFound = false;
    elements = 0;
    std::string buffer(4, ' ');
    std::string longName = services::blanks(70);
    std::int32_t present = 0;
    if (type == "4b") {
        harray::psfils(unit, "ELST", buffer, present, err);
        if (kTrace.failed(err) || present == 0) return;
        std::int32_t n = 0;
        harray::r1c1bd(unit, x.setParam, x.status, 1, 1, n, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        services::tsteqi(n, numst, "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
    } else {
        std::int32_t length = 0;
        harray::getcvn(unit, "ELST", x.status, 1, 1, numst, length, longName, err);
        if (kTrace.failed(err)) return;
        if (length != 1) return kTrace.internal("E-NCRead problem", err);
    }
    // Both helpers take set numbers from 1, as the tables do, and shift them to the span's index.
    auto size = [&](std::int32_t i) { return sizes[static_cast<std::size_t>(i - 1)]; };
    auto known = [&](std::int32_t i) { return x.status[static_cast<std::size_t>(i - 1)][0] == 'k'; };
    harray::ps4bfs(unit, "ELAD", present, err);
    if (kTrace.failed(err)) return;
    if (present != 0) {
        harray::getimc(unit, "ELAD", x.elad, static_cast<std::int32_t>(x.elad.size()), 1, numst, 1, longName, err);
        if (kTrace.failed(err)) return;
        startsFound = true;
    } else {
        // Without ELAD the starts are rebuilt on the assumption that the known sets lie end to
        // end. Sizes 3, 4, 2 with status k, u, k give 1, 0, 4, where 0 marks a set without names.
        // startsFound stays false, which tells the caller that the starts were computed.
        std::int32_t position = 1;
        for (std::int32_t i = 1; i <= numst; ++i) {
            if (size(i) < 0) return kTrace.internal("E-Expect STSZ at least zero", err);
            const char c = x.status[static_cast<std::size_t>(i - 1)][0];
            if (c == 'k') {
                x.elad[static_cast<std::size_t>(i - 1)] = position;
                position += size(i);
            } else if (c == 'u') {
                x.elad[static_cast<std::size_t>(i - 1)] = 0;
            } else {
                return kTrace.unexpected("STELST:", std::string(1, c), err);
            }
        }
    }
    // The least number of names the file must hold, from the sizes and status letters; a negative
    // size adds nothing.
    std::int64_t expected = 0;
    for (std::int32_t i = 1; i <= numst; ++i)
        if (size(i) >= 0 && known(i)) expected += size(i);
    const auto mmel = static_cast<std::int64_t>(x.stel.size());
    // Type "4b" searches for STEL because the names may be there only as one group per set. Type
    // "ha" has no such second form, so the array is taken as present.
    present = 1;
    if (type == "4b") {
        harray::ps4bfs(unit, "STEL", present, err);
        if (kTrace.failed(err)) return;
    }
    if (present != 0) {
        std::int32_t stored = 0;
        harray::hahmd1(unit, "STEL", stored, err);
        if (kTrace.failed(err)) return;
        // More names than expected are accepted and loaded; fewer would leave a known set without
        // some of its names.
        if (stored < expected) {
            services::zvto2i("NEltExpect=%i, NEltFound=%i", R"(\x)", static_cast<std::int32_t>(expected), stored, err);
            return kTrace.internal("E-NEltExpect too large", err);
        }
        // The whole array is loaded, so the store must have room for what is on the file and not
        // just for the expected number.
        if (stored > mmel) {
            services::zvto2i("MMEL=%i, NEltFound=%i", R"(\x)", static_cast<std::int32_t>(mmel), stored, err);
            return kTrace.internal("E-MMEL not large enough", err);
        }
        harray::getcvc(unit, "STEL", x.stel, 12, 1, stored, 12, longName, err);
        if (kTrace.failed(err)) return;
        elements = stored;
        elementsFound = true;
        return;
    }
    for (std::int32_t i = 1; i <= numst; ++i) {
        if (size(i) < 0 || !known(i)) continue;
        if (i >= 1000) {
            services::zvto1("Unable to write header Eddd for set %i", "", i, err);
            return kTrace.internal("E - too many sets", err);
        }
        // Each group is read to its set's start position, so the names end up laid out as elad
        // describes. If a group is missing, the function returns with elementsFound false and
        // elements holding a partial count.
        harray::psfils(unit, elementLabel(i), buffer, present, err);
        if (kTrace.failed(err) || present == 0) return;
        const std::int32_t first = x.elad[static_cast<std::size_t>(i - 1)];
        // The reader refuses a set that would pass the end of the store,
        // naming the element size parameter.
        std::int32_t n = 0;
        harray::r1c1bd(unit, x.elementParam, x.stel, 12, first, n, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        // A group must have exactly as many names as the set's size, or it would run into the next
        // set or leave a gap.
        services::tsteqi(n, size(i), "E 1 210", err);
        if (kTrace.checkFailed(err)) return;
        elements += size(i);
    }
    elementsFound = true;
}

// Looks up the dimensions of three arrays without loading them, so that tables can be sized before
// pqrtb1 runs. The file may have more sets or subsets than the model but not fewer.
void pqntb1(int unit, std::int32_t numst, std::int32_t numss, std::int32_t& fileSets, std::int32_t& fileSubsets,
            std::int32_t& fileMappings, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQNTB1"};
    harray::hahmd1(unit, "SSZ ", fileSets, err);
    if (!err.isError()) harray::hahmd1(unit, "SSMP", fileMappings, err);
    if (!err.isError()) harray::hahmd1(unit, "SSIO", fileSubsets, err);
    if (kTrace.failed(err)) return;
    if (fileSets >= numst && fileSubsets >= numss) return;
    services::zvto2(R"(\n The BCV file you are reading is not compatible %s.)", R"(\x)", "the model Auxiliary files", "", 0,
                    0, err);
    if (!err.isError() && fileSets < numst)
        services::zvto2i(" The BCV file has %i sets but the model has %i.", R"(\x)", fileSets, numst, err);
    if (!err.isError() && fileSubsets < numss)
        services::zvto2i(" The BCV file has %i subsets but the model has %i.", R"(\x)", fileSubsets, numss, err);
    if (!err.isError())
        services::zvto2(R"(\n Rerun this, creating the Equations and BCV %s.\n)", R"(\x)", "files from scratch", "", 0,
                        0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Incompatible BCV file", err);
}

// fileSets and fileMappings must be the counts pqntb1 found on the same file, and the tables must
// already have room for them.
void pqrtb1(int unit, std::int32_t fileSets, std::int32_t fileMappings, std::int32_t& knownElements, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRTB1"};
    auto& t = tables::hsinc5();
    auto& maps = tables::hsinc6();
    services::zvseha("off", err);
    if (kTrace.failed(err)) return;
    std::string buffer(4, ' ');
    std::int32_t present = 0;
    harray::psfils(unit, "VRNO", buffer, present, err);
    if (kTrace.failed(err)) return;
    std::array<std::int32_t, 1> version{0};
    std::string longName = services::blanks(70);
    if (present != 0) {
        // The search has moved past the header, so the file is stepped back one record to let
        // getimc read the array from its start.
        harray::zvbsp(unit, 1, err);
        if (!err.isError()) harray::getimc(unit, "VRNO", version, 1, 1, 1, 1, longName, err);
        if (kTrace.failed(err)) return;
    }
    // A file without a version number is treated like one with a wrong number; 6 is the one value
    // accepted.
    if (present == 0 || version[0] != 6) {
        services::zvto2(R"(\n \%\% This BCV file cannot be used. It must have been\n%s)", R"(\x)",
                        "  written by a different release of VARNOCK.", "", 0, 0, err);
        if (!err.isError()) services::zvto(R"( Rerun this program and create new Equations/BCV files.\n)", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Not current BCV file", err);
    }
    std::int32_t sets = 0, subsets = 0;
    harray::hahmd1(unit, "SSZ ", sets, err);
    if (!err.isError()) harray::hahmd1(unit, "SSIO", subsets, err);
    if (kTrace.failed(err)) return;
    // The set count must agree with the argument and the subset count with numss exactly, so numss
    // has to hold the file's number before this call.
    if (sets != fileSets || subsets != t.numss) return kTrace.internal("E-NMSTF/NUMSSF problem", err);
    auto ints = [&](std::string_view header, FArray<std::int32_t>& a, std::int32_t declared, std::int32_t n) {
        harray::getimc(unit, header, whole(a), declared, 1,
                       n, 1, longName, err);
        return !kTrace.failed(err);
    };
    auto strings = [&](std::string_view header, FArray<std::string>& a, std::int32_t length, std::int32_t n) {
        harray::getcvc(unit, header, whole(a), length, 1, n,
                       length, longName, err);
        return !kTrace.failed(err);
    };
    // One-character strings are read into a temporary vector and copied into the character table,
    // which needs room for n entries.
    auto letters = [&](std::string_view header, FArray<char>& a, std::int32_t n) {
        std::vector<std::string> v;
        if (!services::tryAllocate(v, std::max(n, 1), std::string(1, ' '))) {
            kTrace.noMemory(err);
            return false;
        }
        harray::getcvc(unit, header, v, 1, 1, n, 1, longName, err);
        if (kTrace.failed(err)) return false;
        for (std::int32_t k = 1; k <= n; ++k) a(k) = v[static_cast<std::size_t>(k - 1)][0];
        return true;
    };
    if (fileSets >= 1) {
        // SZUB is read into elad and not into szub, so the model's own upper sizes survive until
        // pqszub has compared and chosen. Until pqrtb2 runs, elad therefore holds no element
        // positions.
        if (!ints("SZUB", t.elad, t.mmnst, fileSets) || !ints("SSZ ", t.ssz, t.mmnst, fileSets) ||
            !ints("SIST", t.stist, t.mmnst, fileSets) || !strings("STNM", t.stnm, 12, fileSets) ||
            !letters("STTP", t.sttp, fileSets))
            return;
    }
    if (!ints("SSMP", maps.ssmp, maps.dssmp, fileMappings) || !ints("SSIO", t.ssios, t.mmnss, t.numss) ||
        !ints("SSMS", t.ssmpst, t.mmnss + 1, t.numss + 1) || !ints("SSLS", t.ssltsn, t.mmnss, t.numss) ||
        !ints("SSBS", t.ssbgsn, t.mmnss, t.numss))
        return;
    std::int32_t n1 = 0;
    harray::hahmd1(unit, "ELST", n1, err);
    if (kTrace.failed(err)) return;
    // One status letter per set is required, because the total below pairs letters with sizes.
    if (n1 != fileSets) return kTrace.internal("E-N1/NUMSTF problem", err);
    if (!letters("ELST", t.stelst, fileSets)) return;
    // Sizes 3, 4, 2 with status k, u, k give 5. The sizes must have been read by now.
    knownElements = 0;
    for (std::int32_t i = 1; i <= fileSets; ++i)
        if (t.stelst(i) == 'k') knownElements += t.ssz(i);
    // The echo goes back to the setting kept in echo1, not to the one in force at entry.
    services::zvseha(tables::hsinc1().echo1 ? "on" : "off", err);
    if (kTrace.failed(err)) return;
}

// Action "e" takes the file's sizes as upper sizes for each set; "o" does so only for the sets
// beyond the model's own. With 5 sets in the model and 7 on the file, "o" changes sets 6 and 7.
// Another action is refused before anything is changed.
void pqszub(std::string_view action, std::int32_t fileSets, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSZUB"};
    auto& t = tables::hsinc5();
    if (fileSets < t.numst) return kTrace.internal("E-NUMST,NUMSTF problem", err);
    // elad still holds the upper sizes that pqrtb1 read from the file, so this function must run
    // before pqrtb2 replaces them with element positions.
    for (std::int32_t i = 1; i <= fileSets; ++i)
        if (t.elad(i) < t.ssz(i)) return kTrace.internal("E-SZUBF/SSZ problem", err);
    if (action != "e" && action != "o") return kTrace.unexpected("ACTION ", action, err);
    for (std::int32_t i = action == "e" ? 1 : t.numst + 1; i <= fileSets; ++i) t.szub(i) = t.ssz(i);
    // Raised last, because the loop above starts from the old number of sets.
    t.numst = fileSets;
}

// Needs numst and the sizes in their final state and an element store large enough for the names
// on the file. It puts element positions into elad, replacing what pqrtb1 left there.
void pqrtb2(int unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRTB2"};
    auto& t = tables::hsinc5();
    auto& store = tables::hsinc3();
    services::zvseha("off", err);
    if (kTrace.failed(err)) return;
    std::vector<std::string> status;
    if (!services::tryAllocate(status, std::max(t.numst, 1), std::string(1, ' '))) return kTrace.noMemory(err);
    bool starts = false, found = false;
    std::int32_t elements = 0;
    // A copy is passed because rdste2 overwrites its count in type "ha"; the shared numst is not
    // changed.
    std::int32_t numst = t.numst;
    // The status letters arrive as strings in a local vector, while the positions and names go
    // straight into the shared stores.
    rdste2(unit, true, "ha", numst, whole(t.ssz),
           ElementTables{status, std::span<std::int32_t>(t.elad.data(), static_cast<std::size_t>(t.elad.size())),
                         std::span<std::string>(store.stel.data(), static_cast<std::size_t>(store.stel.size())), "MMNST",
                         "MMEL"},
           starts, found, elements, err);
    if (kTrace.failed(err)) return;
    // No error has been raised when the names are merely absent, so that case is turned into a
    // failure here.
    if (!found) return kTrace.fail("E-RDSTE2:Elements not on BCV file", err);
    // Copied only after the names were found, so a failed call leaves the old status letters in
    // place.
    for (std::int32_t i = 1; i <= t.numst; ++i) t.stelst(i) = status[static_cast<std::size_t>(i - 1)][0];
    services::zvseha(tables::hsinc1().echo1 ? "on" : "off", err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
