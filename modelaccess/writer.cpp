/*
 * Writes one coefficient or variable, whole or in part, to a Header Array, a text file, the
 * terminal, the Display file or a caller's array. The request is tested first, then buildLayout
 * turns its argument selection into a Layout of sizes, start positions, counts and subset chains
 * that the later steps read. The values are then found as a view of model storage or of the
 * library's stores, converted to real when asked, and handed to the writer for the destination. A
 * failure leaves its message in err and ends the call, so the order of the tests decides which
 * message is seen.
 */
#include "modelaccess/writer.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "harray/arraycomments.hpp"
#include "harray/realwrite.hpp"
#include "harray/textarrays.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/display.hpp"
#include "modelaccess/storageaccess.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/subsetchains.hpp"

namespace modelaccess {

using services::equalTrimmed;
using harray::Sizes7;

namespace {

constexpr RoutineTrace kTrace{"PQWCVVA"};
// This room is shared by the chains of all the arguments of one object, not given to each of them:
// chains of depth 2 and 1 fill entries 0 to 2.
constexpr std::int32_t kChainRoom = 60;   // DSSDECN
constexpr std::string_view kChainName = "DSSDECN local to PQWCVVA";


// Both array values lead to the same final writer as har; they differ in the strides given for the
// output array and in whether a selection is required.
enum class Dest { har, ter, txt, dsp, arrGaps, arrNoGaps };

// Everything the writer prepares before it hands over to a destination.
struct Layout {
    // Entries at or beyond nargs keep their initial values: size, start and count 1, set, element
    // and chain 0. Code that runs over all seven dimensions relies on this.
    std::int32_t nargs = 0;
    Sizes7 fullArgSetNo{};
    Sizes7 localArgSetNo{};
    // Zero means that the argument runs over its local set; any other value fixes it at that
    // position of the full set.
    Sizes7 localArgEltNo{};
    // The size of the number is the count of chain steps and the sign tells how a step moves a
    // position: positive goes through the subset maps, negative adds the subset's offset. Zero
    // means no chain, because the argument is fixed or runs over its full set.
    Sizes7 argChainLength{};
    // Storage dimensions, kept at 1 or more even for an empty set, whereas argCount and totalSize
    // do become 0 for it.
    Sizes7 fullDimSize = harray::kOnes7;
    Sizes7 argStart = harray::kOnes7;
    Sizes7 argCount = harray::kOnes7;
    std::array<std::string, 7> argSetName;
    std::array<std::string, 7> argEltStatus;
    // The position in the element name table of the argument's first element, or of its one fixed
    // element.
    Sizes7 argEltPos{};
    std::int64_t totalSize = 1;
    // The subset numbers of the chains, packed in argument order with no gaps. A reader must step
    // over the absolute chain length of each argument to reach the next one's entries.
    std::array<std::int32_t, kChainRoom> dssdecn{};
};

// The unable-to-write exit: the object's line, then the internal error.
void unableToWrite(bool variable, std::int32_t number, ErrMsg& err)
{
    // If printing the object's line fails, that failure stays in err and the internal error is not
    // raised over it.
    const auto& m = tables::hsinc1();
    if (variable) {
        if (!kTrace.print1(R"( Unable to write variable "%t". CSVCNO=%i in PQWCVV)", m.vcnam(number), number, err))
            return;
    } else if (!kTrace.print1(R"( Unable to write coefficient "%t". CSNO=%i in PQWCVV)", m.csnam(number), number,
                              err)) {
        return;
    }
    kTrace.internal("E-Unable to write in PQWCVVA", err);
}

// Steps 2 to 5 of the layout: chosen sets, chains and the per-argument
// values.  False with the message set.
[[nodiscard]] bool buildLayout(const WriteRequest& w, Layout& l, ErrMsg& err)
{
    // Expects nargs and fullArgSetNo to be filled in already. The first loop settles the local
    // sets and elements, the second finds the chains between local and full sets, and the third
    // derives sizes, starts and label data from both.
    const auto& t = tables::hsinc5();
    const ArgSelection& sel = w.selection;
    const bool use = sel.useArgInfo != 0;
    // Without a selection every local set equals its full set, so no chain is searched and this
    // value goes unused.
    std::int32_t toSearch = t.numss;
    if (use) {
        // The caller's promises, tested: reading by them unchecked would
        // reach outside the set and subset tables.
        if (sel.numSubsetsToSearch < 0 || sel.numSubsetsToSearch > t.numss) {
            kTrace.internal("E-Invalid input ArgSetNo information", err);
            return false;
        }
        toSearch = sel.numSubsetsToSearch;
        for (std::int32_t i = 0; i < l.nargs; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const std::int32_t set = sel.argSetNo[k];
            const std::int32_t elt = sel.argEltNo[k];
            if (elt != 0) {
                // A fixed element must still come with a valid set number. The element is measured
                // against the full set, not the set passed with it: with a full set of 5 elements,
                // position 5 is accepted and 6 or -1 is refused. An empty full set refuses every
                // position.
                if (set < 1 || elt < 1 || set > t.numst || elt > std::max(t.ssz(l.fullArgSetNo[k]), 0)) {
                    kTrace.internal("E-Invalid input ArgSet/EltNo information", err);
                    return false;
                }
            } else if (set < 1 || set > t.numst) {
                kTrace.internal("E-Invalid input ArgSetNo information", err);
                return false;
            }
            l.localArgSetNo[k] = set;
            l.localArgEltNo[k] = elt;
        }
    } else {
        for (std::int32_t i = 0; i < l.nargs; ++i) l.localArgSetNo[static_cast<std::size_t>(i)] = l.fullArgSetNo[static_cast<std::size_t>(i)];
    }

    std::int32_t offset = 0;
    for (std::int32_t i = 0; i < l.nargs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // A fixed element is already a position in the full set, and an argument over its full set
        // needs no translation, so both keep chain length 0 and take no room in dssdecn.
        if (l.localArgEltNo[k] != 0 || l.localArgSetNo[k] == l.fullArgSetNo[k]) continue;
        tables::SubsetChainSearch search;
        search.numss = toSearch;
        search.ssltsn = std::span<const std::int32_t>(t.ssltsn.data(), static_cast<std::size_t>(t.ssltsn.size()));
        search.ssbgsn = std::span<const std::int32_t>(t.ssbgsn.data(), static_cast<std::size_t>(t.ssbgsn.size()));
        search.skipPostsim = sel.skipPostSimSubsets;
        search.path = l.dssdecn;
        search.pathSize = kChainRoom;
        search.pathName = kChainName;
        // The search for this argument writes its path after those of the earlier arguments,
        // within the one shared array.
        search.offset = offset;
        bool found = false;
        std::int32_t depth = 0;
        tables::qbsmis(l.localArgSetNo[k], l.fullArgSetNo[k], search, found, depth, err);
        if (kTrace.failed(err)) return false;
        // The search can end without an error and still find no chain. The two set numbers are
        // printed first, since the internal error itself does not carry them.
        if (!found) {
            services::zvto2(R"(LocalArgSetNo(i)=%i, FullArgSetNo(i)=%i)", R"(\x)", "", "", l.localArgSetNo[k],
                            l.fullArgSetNo[k], err);
            if (kTrace.failed(err)) return false;
            kTrace.internal("E-Not a subset", err);
            return false;
        }
        // For example, a chain of two steps is stored as 2 when the local set has type 'n' and as
        // -2 otherwise.
        l.argChainLength[k] = t.sttp(l.localArgSetNo[k]) == 'n' ? depth : -depth;
        // Advances by the depth, not by the signed length, so that the next chain starts in the
        // first free entry.
        offset += depth;
    }

    // Runs over all seven places so that the unused ones get a blank name and status; the sizes
    // and counts there stay at 1.
    for (std::int32_t i = 0; i < kMaxRank; ++i) {
        const auto k = static_cast<std::size_t>(i);
        l.argSetName[k] = std::string(12, ' ');
        l.argEltStatus[k] = " ";
        if (i >= l.nargs) continue;
        const std::int32_t s = l.fullArgSetNo[k];
        const std::int32_t size = t.ssz(s);
        l.fullDimSize[k] = std::max(size, 1);
        // An empty set makes the whole product 0 while its dimension stays 1: sizes 3 and 0 give
        // dimensions 3 and 1 and a total of 0. The product is 64-bit because the sizes multiply up
        // over as many as seven arguments.
        l.totalSize *= std::max(size, 0);
        if (l.localArgEltNo[k] > 0) {
            const std::int32_t e = l.localArgEltNo[k];
            // Only a fixed element moves the start from 1. A subset starts at 1 too, because its
            // chain, not the start, leads to the places in the full array.
            l.argStart[k] = e;
            l.argCount[k] = 1;
            l.argSetName[k] = t.stnm(s);
            l.argEltStatus[k] = "e";
            // Positions count from 1, hence the -1: if the set's names begin at entry 101, element
            // 3 is at 103.
            l.argEltPos[k] = t.elad(s) + e - 1;
        } else {
            const std::int32_t u = l.localArgSetNo[k];
            l.argStart[k] = 1;
            l.argCount[k] = std::max(t.ssz(u), 0);
            l.argSetName[k] = t.stnm(u);
            l.argEltStatus[k] = std::string(1, t.stelst(u));
            l.argEltPos[k] = t.elad(u);
        }
    }
    return true;
}

// The long name (70 characters) of step 7.
std::string longNameOf(const WriteRequest& w, bool variable)
{
    // Chooses between three sources: "%none%" gives blanks, a text that is not blank is cut or
    // padded to 70, and a blank one falls back on the object's own name, with the label added for
    // a variable.
    const auto& m = tables::hsinc1();
    if (equalTrimmed(w.longName, "%none%")) return services::blanks(70);
    if (w.longName.find_first_not_of(' ') != std::string_view::npos)
        return services::padded(w.longName.substr(0, std::min<std::size_t>(w.longName.size(), 70)), 70);
    if (!variable) return services::padded(m.csnam(w.number), 70);
    // The label is put between two '#' marks: name "x" and label "price" become "x #price#". The
    // second mark is added only after cutting to 70, so that a long label cannot push it out.
    std::string name = services::trimmed(m.vcnam(w.number)) + " #" + services::padded(m.vclb(w.number), 80);
    name = services::padded(name.substr(0, 70), 70);
    const std::size_t last = name.find_last_not_of(' ');
    // The closing mark goes right after the last character that is not blank, but no further than
    // index 69. With the last one at index 9 it goes to 10; with a text that fills all 70 places
    // it replaces the final character.
    const std::size_t at = last == std::string::npos ? 0 : (last >= 68 ? 69 : last + 1);
    name[at] = '#';
    return name;
}

// Whether an integer part is the leading rows and columns of its matrix:
// the integer matrix writer takes only counts.
[[nodiscard]] bool leadingPart(const Layout& l)
{
    // Follows each position of each argument through its chain to its place in the full set and
    // requires that the place equals the position. A subset of elements 1 and 2 passes; one of
    // elements 1 and 3 fails at p = 2, which leads to 3. An empty selection passes, as there is
    // nothing to compare.
    const auto& t = tables::hsinc5();
    // Index of the current argument's first entry in dssdecn; it has to advance just as
    // buildLayout filled the array.
    std::size_t next = 0;
    for (std::size_t k = 0; k < 7; ++k) {
        // Rejects an element fixed at any position but 1. Element 1 itself is a leading part with
        // a count of 1.
        if (l.argStart[k] != 1) return false;
        const std::int32_t chain = std::abs(l.argChainLength[k]);
        if (chain == 0) continue;
        for (std::int32_t p = 1; p <= l.argCount[k]; ++p) {
            std::int64_t at = p;
            for (std::int32_t j = 0; j < chain; ++j) {
                const std::int32_t ss = l.dssdecn[next + static_cast<std::size_t>(j)];
                if (l.argChainLength[k] < 0) {
                    // An offset chain adds each step's shift, so offsets 2 and 1 take position 1
                    // to 4, which is not leading.
                    at += t.ssios(ss);
                    continue;
                }
                const auto& maps = tables::hsinc6().ssmp;
                // The map of subset ss starts at ssmpst(ss), and the -1 lets position 1 read its
                // first entry: start 11 and position 3 read entry 13. An index outside the map
                // table counts as not leading instead of being read.
                const std::int64_t pos = t.ssmpst(ss) + at - 1;
                if (pos < 1 || pos > maps.size()) return false;
                at = maps(pos);
            }
            if (at != p) return false;
        }
        next += static_cast<std::size_t>(chain);
    }
    return true;
}

// Returns false with the out-of-memory message set, so that callers need only return.
template <class T>
bool allocate(std::vector<T>& v, std::int64_t n, ErrMsg& err)
{
    if (services::tryAllocate(v, n)) return true;
    kTrace.noMemory(err);
    return false;
}

}  // namespace

// Each step may rely on the ones before it: number and type are tested before the tables are read
// by them, and the layout is complete before storage is asked for by its total size.
void pqwcvva(const WriteRequest& w, ErrMsg& err)
{
    const auto& m = tables::hsinc1();
    const auto& t = tables::hsinc5();

    // 1, 2: the object and the caller.
    bool variable = false;
    if (equalTrimmed(w.csvctp, "cs")) {
        if (w.number < 1 || w.number > m.numcs) return kTrace.internal("E - csno out of range", err);
    } else if (equalTrimmed(w.csvctp, "vc")) {
        if (w.number < 1 || w.number > m.numvc) return kTrace.internal("E - vcno out of range", err);
        variable = true;
        const char st = m.vcstat(w.number);
        // Only status 'c' or 'b' goes on. For any other, the reason is printed first and
        // unableToWrite then adds its own line and the internal error.
        if (st != 'c' && st != 'b') {
            if (!kTrace.print1(R"( Variable %t number %i is not in condensed model)", m.vcnam(w.number), w.number, err))
                return;
            return unableToWrite(true, w.number, err);
        }
    } else {
        return kTrace.internal("E - bad csvctp (cs/vc)", err);
    }
    const bool fromStorage = equalTrimmed(w.caller, "pq");
    if (!fromStorage && !equalTrimmed(w.caller, "hs")) return kTrace.internal("E - caller should be pq or hs", err);

    // 3: record lengths (the Header Array writers keep the real record
    // limit themselves; it is asked for all the same, as its failure ends
    // the call).
    services::zvbnf1("mmrlr", err);
    if (kTrace.failed(err)) return;
    // Used later as the line width of the text writers, but asked for on every call, whatever the
    // destination.
    const std::int32_t mxrecl = services::zvbnf1("mxrecl", err);
    if (kTrace.failed(err)) return;

    // 4: the destination.
    Dest dest = Dest::har;
    int unit = w.outUnit;
    if (equalTrimmed(w.writeTo, "har")) dest = Dest::har;
    else if (equalTrimmed(w.writeTo, "ter")) {
        dest = Dest::ter;
        // Output to the terminal ignores the unit in the request and uses unit 0.
        unit = 0;
    } else if (equalTrimmed(w.writeTo, "txt")) dest = Dest::txt;
    else if (equalTrimmed(w.writeTo, "dsp")) dest = Dest::dsp;
    else if (equalTrimmed(w.writeTo, "arr-gaps")) dest = Dest::arrGaps;
    else if (equalTrimmed(w.writeTo, "arr-nogaps")) {
        dest = Dest::arrNoGaps;
        // Only this destination insists on a selection; har and arr-gaps take one or do without.
        if (w.selection.useArgInfo == 0) return kTrace.internal("E-Expect UseArgInfo true in arr-nogaps case", err);
    } else {
        return kTrace.fail("E-Invalid WriteTo value:" + std::string(w.writeTo), err);
    }
    const bool arrayMode = dest == Dest::arrGaps || dest == Dest::arrNoGaps;
    const bool text = dest == Dest::txt || dest == Dest::ter;

    // 5: updated values.
    const bool updated = w.writeUpdatedValues != 0;
    // The variable test comes first, so the coefficient tables are never read with a variable's
    // number.
    if (updated && (variable || m.cstp(w.number) != 'r' || m.csiufm(w.number) != 'y' || m.cspostsim(w.number) != 'n'))
        return kTrace.internal("E-Invalid call with WriteUpdatedValues true", err);

    // 6, 7: the arguments and the part.
    Layout l;
    const ObjectArgs args = variable ? variableArgs(w.number) : coefficientArgs(w.number);
    l.nargs = args.nargs;
    if (l.nargs < 0 || l.nargs > kMaxRank) return kTrace.internal("E-Unexpected number of arguments", err);
    for (std::size_t k = 0; k < 7; ++k) l.fullArgSetNo[k] = args.sets[k];
    // With selections refused here, text and Display output deal only with whole objects: all
    // chains are empty, starts are 1 and counts are the full set sizes.
    if (w.selection.useArgInfo != 0 && (text || dest == Dest::dsp))
        return kTrace.internal("E-Set/Elt arguments not allowed when WriteTo=" + std::string(w.writeTo), err);
    if (!buildLayout(w, l, err)) return;

    // 8: start positions in the library's stores.
    if (!variable && !fromStorage && m.cswkst(w.number) <= 0) {
        if (!kTrace.print1(R"( CSWKST not set up)", "", 0, err)) return;
        return unableToWrite(false, w.number, err);
    }
    if (variable && m.vcwkst(w.number) <= 0) {
        if (!kTrace.print1(R"( VCWKST not set up)", "", 0, err)) return;
        return unableToWrite(true, w.number, err);
    }

    // 9: names.
    const std::string longName = longNameOf(w, variable);
    const std::string name15 = variable ? services::padded(m.vcnam(w.number), 15) : services::padded(m.csnam(w.number), 15);
    const std::string name12 = name15.substr(0, 12);

    // 10: real or integer.
    const bool isInt = !variable && m.cstp(w.number) == 'i';
    // True when the integers are to be written as integers. An integer coefficient with
    // integerAsReal set is still fetched as integer and then follows the real path.
    const bool intRules = isInt && w.integerAsReal == 0;
    if (intRules) {
        if (arrayMode) return kTrace.internal("E-Integer coefficient to an array destination", err);
        // The integer writers for har and text take two dimensions, whereas the Display request
        // carries all seven.
        if (l.nargs > 2 && dest != Dest::dsp) {
            if (!kTrace.print1(R"( Can only write integer coefficients upto 2 dimensions - this coefficient has %i.)",
                               "", l.nargs, err))
                return;
            return unableToWrite(false, w.number, err);
        }
        if (m.csow(w.number) != 0) return kTrace.internal("E-Integers should be in memory", err);
        // The layout has to exist already, as the test walks its starts, counts and chains.
        if (dest == Dest::har && !leadingPart(l)) {
            if (!kTrace.print1(R"( Can only write the leading rows and columns of integer coefficient "%t".)",
                               m.csnam(w.number), 0, err))
                return;
            return kTrace.fail("E-Integer part not leading", err);
        }
    }

    // 11: work arrays, then the values.
    const std::int64_t work = std::max<std::int64_t>(l.totalSize, 1);
    std::vector<float> realWork;
    std::vector<std::int32_t> intWork;
    if (text || dest == Dest::dsp) {
        // The kind not in use still gets one element, because the Display request carries work
        // space of both kinds.
        if (!allocate(realWork, intRules ? 1 : work, err)) return;
        if (!allocate(intWork, intRules ? work : 1, err)) return;
    }
    // Declared at this level because reals becomes a view of it; it has to live until the
    // destination's writer has returned.
    std::vector<float> converted;
    if (isInt && !intRules && !allocate(converted, l.totalSize, err)) return;

    const StorageKind kind = variable ? StorageKind::variable : updated ? StorageKind::update : StorageKind::coefficient;
    std::span<float> reals;
    std::span<std::int32_t> ints;
    if (fromStorage) {
        ArrayRef ref;
        if (!modelStorage(kTrace, kind, w.number, isInt ? 'i' : 'r', true, ref, err)) return;
        // The kind fetched follows the stored type, not intRules, so integers to be written as
        // real are read as integers here too.
        if (isInt ? !intValues(kTrace, ref, ints, err) : !realValues(kTrace, ref, reals, err)) return;
    } else {
        // The library path asks for the whole object, totalSize values from its start. A selected
        // part is cut out later by start, count and chain.
        const LibrarySource src = librarySource(kind, w.number, isInt);
        if (isInt ? !storeBlock(kTrace, src.name, src.ints, src.start, l.totalSize, ints, err)
                  : !storeBlock(kTrace, src.name, src.reals, src.start, l.totalSize, reals, err))
            return;
    }
    if (isInt && !intRules) {
        // A float holds whole numbers exactly up to 16777216; beyond that the conversion may
        // round, so 16777217 becomes 16777216.
        std::transform(ints.begin(), ints.begin() + l.totalSize, converted.begin(),
                       [](std::int32_t v) { return static_cast<float>(v); });
        reals = converted;
    }

    // 12: the destination.
    const auto& names = tables::hsinc3();
    const harray::SetNameTables setTables{t.stnm, t.stelst, t.elad, names.stel};
    if (dest == Dest::dsp) {
        harray::DisplayRequest d;
        d.unit = unit;
        harray::DisplayArray& shown = d.array;
        shown.kind = intRules ? 'i' : 'r';
        // The array that does not match the kind is pointed at the work vector, so both views
        // refer to storage that exists during the call.
        shown.reals = intRules ? std::span<const float>(realWork) : std::span<const float>(reals);
        shown.ints = intRules ? std::span<const std::int32_t>(ints) : std::span<const std::int32_t>(intWork);
        shown.ndim = l.nargs;
        shown.realSizes = l.fullDimSize;
        shown.intSizes = l.fullDimSize;
        shown.counts = l.argCount;
        shown.name = name15;
        shown.shownSets = l.localArgSetNo;
        shown.fixed = l.localArgEltNo;
        // The whole object: every argument over its own set, from position 1.
        d.fullSizes = l.argCount;
        d.declaredSets = l.localArgSetNo;
        d.work = {realWork, "DRWALOC", intWork, "DIWALOC"};
        displayModelObject(d, err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (intRules) {
        if (dest == Dest::har) {
            // The header is cut or padded to exactly 4 characters. The matrix is described by its
            // full dimensions and the counts to take from it: a 5 by 4 coefficient with a part of
            // 3 by 2 passes 5, 4, 3 and 2, which is right only because leadingPart has accepted
            // the part.
            harray::putim(unit, services::padded(w.outHeader.substr(0, std::min<std::size_t>(w.outHeader.size(), 4)), 4),
                          ints, l.fullDimSize[0], l.fullDimSize[1], l.argCount[0], l.argCount[1], longName, err);
            if (kTrace.failed(err)) return;
            return;
        }
        harray::IntTextTransfer x;
        x.layout = "row";
        x.ndims = l.nargs;
        x.array = ints;
        x.dim1 = l.fullDimSize[0];
        x.dim2 = l.fullDimSize[1];
        x.size1 = l.argCount[0];
        x.size2 = l.argCount[1];
        x.separator = ',';
        x.lineWidth = mxrecl;
        x.info.haveInfo = 1;
        x.info.name = name12;
        x.info.sets = {l.localArgSetNo[0], l.localArgSetNo[1]};
        x.info.fixed = {l.localArgEltNo[0], l.localArgEltNo[1]};
        x.info.tables = &setTables;
        x.report = 1;
        x.header = " ";
        x.longName = " ";
        // Set to 1 beforehand, so that only a writer that clears it signals a stop.
        std::int32_t done = 1;
        harray::rwi2tx("w", unit, x, done, err);
        if (kTrace.failed(err)) return;
        // The writer may stop after its own report with the message blank.
        if (done == 0) return kTrace.fail("E-Stop because of RWI2TX error", err);
        return;
    }
    if (text) {
        // Integers written as integers have returned above, so the comment heading is written only
        // for real values, converted ones included.
        if (w.writeComment != 0) {
            harray::pqhwct(unit, name15, l.nargs, l.argCount, ',', " ", l.localArgSetNo, l.localArgEltNo, setTables,
                           err);
            if (kTrace.failed(err)) return;
        }
        harray::RealTextTransfer x;
        x.storage = 'a';
        x.knownSizes = 1;
        x.keepOnes = 0;
        x.ndims = l.nargs;
        x.array = reals;
        x.dims = l.fullDimSize;
        x.start = harray::kOnes7;
        // Work space of totalSize elements, or 1 for an empty object, allocated above for the text
        // destinations.
        x.vector = realWork;
        x.vectorSetting = "DRWALOC";
        x.vectorStart = 1;
        x.sizes = l.argCount;
        x.layout = "row";
        x.separator = ',';
        x.solution = 0;
        x.lineWidth = mxrecl;
        x.noLabels = 0;
        x.info.haveInfo = 1;
        x.info.name = name12;
        x.info.sets = l.localArgSetNo;
        x.info.fixed = l.localArgEltNo;
        x.info.tables = &setTables;
        x.report = 1;
        x.haveHeader = 0;
        x.header = " ";
        x.longName = " ";
        std::int32_t done = 1;
        harray::rwr7tx("w", unit, x, done, err);
        if (kTrace.failed(err)) return;
        if (done == 0) return kTrace.fail("E-Stop because of RWR7TX error", err);
        return;
    }

    // "har" and the array destinations.
    harray::RealBlock block;
    block.array = reals;
    block.dims = l.fullDimSize;
    block.start = l.argStart;
    block.size = l.argCount;
    harray::SubsetMaps maps;
    maps.stx = l.argChainLength;
    maps.list = l.dssdecn;
    const auto& sub = tables::hsinc6();
    maps.ssmp = std::span<const std::int32_t>(sub.ssmp.data(), static_cast<std::size_t>(sub.ssmp.size()));
    maps.ssmpst = std::span<const std::int32_t>(t.ssmpst.data(), static_cast<std::size_t>(t.ssmpst.size()));
    // Chains over intertemporal sets shift by the subsets' offsets.
    maps.ssz = std::span<const std::int32_t>(t.ssios.data(), static_cast<std::size_t>(t.ssios.size()));
    harray::CopyRequest copy;
    // For har the copy request keeps its defaults, and the request's output array is not used.
    if (arrayMode) {
        copy.copy = true;
        copy.dimOutArray = w.dimOutArray;
        copy.out = w.outArray;
        copy.outArrayStartPos = w.outArrayStartPos;
        copy.copyStyle = dest == Dest::arrGaps ? "gaps" : "nogaps";
        // With gaps, the output array is laid out with the full dimensions, so each value keeps
        // its own place. Without gaps, these dimensions are passed as ones.
        copy.outAD = dest == Dest::arrGaps ? l.fullDimSize : harray::kOnes7;
    }
    harray::Labelling lab;
    lab.labelling = true;
    lab.argCountIsDims = true;
    lab.acdim = l.nargs;
    lab.coefName = name12;
    lab.setInfo = true;
    lab.stname = l.argSetName;
    lab.stelst = l.argEltStatus;
    // Zero for an argument over a set and the position for a fixed one, matching the "e" status
    // and the name position filled in by buildLayout.
    lab.eltNumbers = l.localArgEltNo;
    lab.elad = l.argEltPos;
    lab.mmel = names.mmel;
    lab.stel = std::span<const std::string>(names.stel.data(), static_cast<std::size_t>(names.stel.size()));
    harray::put7ress(unit, services::padded(w.outHeader.substr(0, std::min<std::size_t>(w.outHeader.size(), 4)), 4),
                     copy, block, maps, lab, longName, m.echo1, err);
    if (kTrace.failed(err)) return;
}

void pqwcvv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::string_view writeTo,
            int outUnit, std::string_view outHeader, std::string_view longName, std::int32_t writeComment,
            std::int32_t integerAsReal, ErrMsg& err)
{
    constexpr RoutineTrace kPqwcvv{"PQWCVV"};
    // The array destinations are turned away here because this front end has no output array to
    // offer.
    if (!equalTrimmed(writeTo, "har") && !equalTrimmed(writeTo, "ter") && !equalTrimmed(writeTo, "txt") &&
        !equalTrimmed(writeTo, "dsp"))
        return kPqwcvv.internal("E-Invalid WriteTo value for PQWCVV: " + std::string(writeTo), err);
    // A stand-by of one element that gives the request a valid output span; none of the four
    // destinations accepted above copies into it.
    float scratch[1] = {0.0f};
    WriteRequest w;
    w.caller = caller;
    w.csvctp = csvctp;
    w.number = number;
    w.writeTo = writeTo;
    w.outUnit = outUnit;
    w.outHeader = outHeader;
    w.longName = longName;
    w.writeComment = writeComment;
    w.integerAsReal = integerAsReal;
    w.dimOutArray = 1;
    w.outArray = scratch;
    w.outArrayStartPos = 1;
    // useArgInfo stays 0, so the whole object is written and buildLayout does not read this limit.
    w.selection.numSubsetsToSearch = tables::hsinc5().numss;
    pqwcvva(w, err);
    // Nothing follows, so the test is made for its effect on the trace: a failure passed up from
    // pqwcvva also gets this routine's line.
    if (kPqwcvv.failed(err)) return;
}

}  // namespace modelaccess
