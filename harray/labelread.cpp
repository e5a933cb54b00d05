/*
 * Fills a SetLabels from a binary file, or moves past the same records without keeping names, in
 * two stages that must run in order. rdhse chooses by a one-letter part: topHalf takes the
 * labelling record, after which argumentPass runs once without reading, to count the names to
 * expect, and again in the bottom half to fetch them. The stages share the status letters,
 * numLists, numFixed and totalNames through lab, so the lab filled by the top half must be handed
 * to the bottom half. Failures travel in err, which is tested before the next stage starts.
 */
#include "harray/labelread.hpp"

#include <algorithm>

#include "harray/core/records.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/recordgroups.hpp"
#include "services/arrayutil.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"

namespace harray {

using detail::ReadStatus;
using detail::RecIn;

namespace {

constexpr services::RoutineTrace kRdhse{"RDHSE "};
constexpr std::size_t kLongestName = 40;
constexpr std::size_t kV1Name = 12;

[[nodiscard]] bool logical(std::int32_t v)
{
    int x = v;
    services::zvclog(x);
    return x != 0;
}

// An empty status reads as a blank, which matches none of the letters argumentPass knows and so
// ends in its unexpected-letter error.
char letter(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// The per-argument tables must all hold C entries.
[[nodiscard]] bool tablesHold(const SetLabels& lab)
{
    // eltNames is left out because its size is a capacity of its own. namesPerList is indexed by
    // list, not by argument, but at most one list is read per argument, so C entries are enough.
    const std::size_t c = lab.setNames.size();
    return lab.firstArg.size() >= c && lab.status.size() >= c && lab.eltNumbers.size() >= c &&
           lab.eltStart.size() >= c && lab.eltCount.size() >= c && lab.fixedNames.size() >= c &&
           lab.namesPerList.size() >= c;
}

// Widths of the coefficient name, set names and element names on file.
struct Widths {
    std::int32_t coef = 12;
    std::int32_t set = 12;
    std::int32_t elt = 12;
};

Widths widthsOf(const HAExtraInfo& extra)
{
    // Any version other than 2 has fixed 12-character names, whatever lengths extra carries.
    if (extra.version != 2) return {};
    return {extra.coefNameLength, extra.setNameLength, extra.elementNameLength};
}

// Takes the whole record into locals and copies them to lab after the last length test, so a
// refused record leaves lab as it was.
void topHalf(int unit, const HAExtraInfo& extra, SetLabels& lab, ErrMsg& err)
{
    const auto c = static_cast<std::int32_t>(lab.setNames.size());
    // sizes has 7 entries and the tables have c, so the smaller of the two bounds every argument
    // index used later.
    const std::int32_t most = std::min(c, 7);
    const Widths w = widthsOf(extra);
    // Names longer than 40 characters cannot be written; refusing them here
    // keeps every field inside the record and the caller's texts.
    for (std::int32_t width : {w.coef, w.set, w.elt}) {
        if (width < 0 || width > static_cast<std::int32_t>(kLongestName)) {
            detail::say(R"(\n The labelling on the file has names of %i characters (at most 40).)", {}, {}, {}, width);
            kRdhse.internal("E-Unexpected name length in labelling", err);
            return;
        }
    }
    RecIn rec;
    int code = 0;
    const ReadStatus st = detail::readRec(unit, rec, code);
    if (st != ReadStatus::Ok) {
        detail::reportRead(unit, st, code, err);
        kRdhse.report(err);
        return;
    }
    auto shortRecord = [&]() {
        if (!rec.isShort()) return false;
        services::zvrerr(unit, services::kShortRecord, err);
        kRdhse.report(err);
        return true;
    };
    // The list count follows these 4 bytes, at the same offset 4 that part "t" of rdhse reads it
    // from.
    rec.skip(4);
    const std::int32_t numLists = rec.i32();
    const std::int32_t dims = rec.i32();
    const std::int32_t a = rec.i32();
    // Tested before a is judged, so a truncated record is reported as short and not as a bad
    // argument count.
    if (shortRecord()) return;
    // The argument count decides how many fields follow: it is refused
    // before any of them is taken.
    if (a < 0 || a > most) {
        kRdhse.internal("E-ACDIM problem", err);
        return;
    }
    const std::string coef = rec.text(static_cast<std::size_t>(w.coef));
    const std::int32_t setInfo = rec.i32();
    std::vector<std::string> sets;
    std::vector<std::string> letters;
    std::vector<std::int32_t> numbers;
    // The fields are grouped by kind, not by argument. With 2 arguments and 12-character set names
    // there are 24 bytes of names, then 2 status letters, then two 4-byte numbers.
    for (std::int32_t k = 0; k < a; ++k) sets.push_back(rec.text(static_cast<std::size_t>(w.set)));
    for (std::int32_t k = 0; k < a; ++k) letters.push_back(rec.text(1));
    for (std::int32_t k = 0; k < a; ++k) numbers.push_back(rec.i32());
    const std::int32_t numFixed = rec.i32();
    if (shortRecord()) return;
    // The bound keeps the fixed names inside lab.fixedNames, which is indexed by the same k below.
    if (numFixed < 0 || numFixed > most) {
        kRdhse.internal("E-NELTRD problem", err);
        return;
    }
    std::vector<std::string> fixed;
    for (std::int32_t k = 0; k < numFixed; ++k) fixed.push_back(rec.text(static_cast<std::size_t>(w.elt)));
    if (shortRecord()) return;

    services::assign(lab.coefName, coef);
    lab.dimsAreArgs = logical(dims);
    lab.setInfo = logical(setInfo);
    lab.numArgs = a;
    lab.numLists = numLists;
    lab.numFixed = numFixed;
    for (std::int32_t k = 0; k < c; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Entries past the last argument are blanked, so nothing from an array read earlier into
        // the same lab shows through.
        services::assign(lab.setNames[i], k < a ? std::string_view(sets[i]) : std::string_view(" "));
        lab.status[i].assign(1, k < a ? letters[i][0] : ' ');
        if (k < a) lab.eltNumbers[i] = numbers[i];
        lab.fixedNames[i] = services::padded(k < numFixed ? std::string_view(fixed[i]) : std::string_view(" "),
                                             kLongestName);
    }
    // Without set information the numbers past the last argument are left as they were.
    if (lab.setInfo)
        for (std::int32_t k = a; k < c; ++k) lab.eltNumbers[static_cast<std::size_t>(k)] = 0;
}

// One pass over the arguments: first-argument indexes, element starts, the
// size checks and, when reading, the element lists themselves.
void argumentPass(int unit, const Sizes7& sizes, const HAExtraInfo& extra, bool reading, SetLabels& lab,
                  std::int64_t& namesSoFar, std::int32_t& fixedCount, ErrMsg& err)
{
    const std::int32_t a = lab.numArgs;
    const bool v2 = extra.version == 2;
    const auto capacity = static_cast<std::int64_t>(lab.eltNames.size());
    std::vector<std::string> work;
    if (reading) {
        const std::size_t width = v2 ? kLongestName : kV1Name;
        // The lists are read here at file width and then fitted to the caller's entries. work has
        // as many entries as eltNames because the same position is used in both, and at least one
        // so that work.front() exists.
        if (!services::tryAllocate(work, std::max<std::int64_t>(capacity, 1), services::blanks(width))) {
            kRdhse.noMemory(err);
            return;
        }
    }
    namesSoFar = 0;
    fixedCount = 0;
    auto size = [&](std::int32_t k) { return static_cast<std::int64_t>(sizes[static_cast<std::size_t>(k)]); };
    for (std::int32_t k = 0; k < a; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Indexes are 1-based and start out as the argument itself. A repeated set is pointed at
        // its first argument in the reading pass, not in the counting pass.
        lab.firstArg[i] = k + 1;
        const char st = letter(lab.status[i]);
        if (st == 'k') {
            // A set used by several "k" arguments has one list on file. For sets REG, COM, REG of
            // sizes 3, 5, 3 the third argument finds earlier = 0, takes over start 1 and count 3,
            // gets firstArg 1 and adds no names, so the total is 8 and not 11.
            std::int32_t earlier = -1;
            for (std::int32_t j = 0; j < k && earlier < 0; ++j) {
                const auto jj = static_cast<std::size_t>(j);
                if (letter(lab.status[jj]) == 'k' && services::equalTrimmedNoCase(lab.setNames[jj], lab.setNames[i]))
                    earlier = j;
            }
            std::int64_t compare = 0;
            if (earlier >= 0) {
                const auto jj = static_cast<std::size_t>(earlier);
                if (reading) {
                    lab.eltStart[i] = lab.eltStart[jj];
                    lab.eltCount[i] = lab.eltCount[jj];
                    lab.firstArg[i] = earlier + 1;
                }
                // Both arguments run over the same set, so the test below demands equal sizes.
                compare = size(earlier);
            } else {
                if (reading) {
                    // Positions in eltNames count from 1: after a first list of 3 names the next
                    // list starts at 4.
                    lab.eltStart[i] = static_cast<std::int32_t>(namesSoFar + 1);
                    std::int32_t n = 0;
                    const std::int32_t w = v2 ? extra.elementNameLength : static_cast<std::int32_t>(kV1Name);
                    // xmrcbd stores the list in work from the given start and returns its length
                    // in n. The list is thus checked against the capacity before a name reaches
                    // eltNames.
                    xmrcbd(unit, work, static_cast<std::int32_t>(work.front().size()), lab.eltCapacityName,
                           static_cast<std::int32_t>(namesSoFar + 1), w, n, "    ", services::zvbas1().tfilpb, err);
                    if (kRdhse.failed(err)) return;
                    const std::int64_t last = std::min<std::int64_t>(namesSoFar + n, capacity);
                    for (std::int64_t p = namesSoFar; p < last; ++p)
                        services::assign(lab.eltNames[static_cast<std::size_t>(p)], work[static_cast<std::size_t>(p)]);
                    // Indexed by the order of the lists on file, which falls behind the argument
                    // number as soon as a set is repeated or an argument has another status.
                    lab.namesPerList[static_cast<std::size_t>(lab.listsRead)] = n;
                    ++lab.listsRead;
                    lab.eltCount[i] = n;
                    compare = n;
                } else {
                    // Nothing is read in the counting pass, so the size stands in for the list
                    // length and the test below passes by construction.
                    compare = size(k);
                }
                namesSoFar += compare;
            }
            // When a list was read, this compares its length on file with the array's size along
            // that argument.
            if (compare != size(k)) {
                kRdhse.internal("E-Size problem (known elements case)", err);
                return;
            }
        } else if (st == 'e') {
            // A fixed element takes one place in the same sequence as the list names. Its name
            // came with the labelling record, where the fixed names stand in the order of the "e"
            // arguments, so fixedCount picks the right one.
            ++fixedCount;
            ++namesSoFar;
            if (reading) {
                // Must come before the store below, which would otherwise index past eltNames when
                // the table is full.
                services::incpar(static_cast<std::int32_t>(std::min<std::int64_t>(namesSoFar, detail::kMaxInt32)),
                                 static_cast<std::int32_t>(std::min<std::int64_t>(capacity, detail::kMaxInt32)),
                                 lab.eltCapacityName, err);
                if (kRdhse.failed(err)) return;
                services::assign(lab.eltNames[static_cast<std::size_t>(namesSoFar - 1)],
                                 lab.fixedNames[static_cast<std::size_t>(fixedCount - 1)]);
                lab.eltStart[i] = static_cast<std::int32_t>(namesSoFar);
                lab.eltCount[i] = 1;
            }
        } else if (st == 'u') {
            if (reading) {
                // The scan covers all arguments, later ones too, because a "k" argument compares
                // itself with earlier "k" arguments and would not notice a "u" argument of another
                // size over the same set.
                for (std::int32_t j = 0; j < a; ++j) {
                    const auto jj = static_cast<std::size_t>(j);
                    const char sj = letter(lab.status[jj]);
                    if (j == k || (sj != 'k' && sj != 'u')) continue;
                    if (!services::equalTrimmedNoCase(lab.setNames[jj], lab.setNames[i])) continue;
                    if (size(j) != size(k)) {
                        kRdhse.internal("E-Size problem (Unknown elements case)", err);
                        return;
                    }
                }
                lab.eltStart[i] = 0;
                lab.eltCount[i] = 0;
            }
        } else {
            // The counting pass comes here too, so with set information present an unknown letter
            // is refused in the top half, before any list is read.
            std::string message = "E-Unexpected RDELST ";
            message.push_back(st);
            kRdhse.internal(message, err);
            return;
        }
    }
    for (std::size_t k = static_cast<std::size_t>(a); k < lab.setNames.size(); ++k) lab.firstArg[k] = 0;
}

}  // namespace

SetLabels SetLabels::make(std::int32_t capacity, std::int32_t eltCapacity, std::size_t width,
                          std::string_view capacityName)
{
    SetLabels lab;
    const auto c = static_cast<std::size_t>(std::max(capacity, 0));
    lab.coefName = services::blanks(width);
    // The fixed names are 40 characters whatever width is, matching the padding topHalf gives
    // them.
    lab.fixedNames.assign(c, services::blanks(kLongestName));
    lab.setNames.assign(c, services::blanks(width));
    lab.firstArg.assign(c, 0);
    lab.status.assign(c, " ");
    lab.eltNumbers.assign(c, 0);
    lab.eltStart.assign(c, 0);
    lab.eltCount.assign(c, 0);
    lab.namesPerList.assign(c, 0);
    lab.eltCapacityName = std::string(capacityName);
    lab.eltNames.assign(static_cast<std::size_t>(std::max(eltCapacity, 1)), services::blanks(width));
    return lab;
}

bool SetLabels::tryMake(SetLabels& lab, std::int32_t capacity, std::int32_t eltCapacity, std::size_t width,
                        std::string_view capacityName)
{
    // The one table that can be large is allocated first, then swapped into a set built with a
    // single element name. lab is assigned last, so a failure at any earlier point leaves it
    // untouched.
    std::vector<std::string> names;
    if (!services::tryAllocate(names, std::max<std::int64_t>(eltCapacity, 1), services::blanks(width))) return false;
    try {
        SetLabels fresh = make(capacity, 1, width, capacityName);
        fresh.eltNames.swap(names);
        lab = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void SetLabels::clearTop()
{
    dimsAreArgs = false;
    setInfo = false;
    numArgs = 0;
    // Refilled and not emptied, because the length of the text is the width later names are fitted
    // to.
    coefName.assign(coefName.size(), ' ');
}

void rdhse(int unit, const Sizes7& sizes, const HAExtraInfo& extra, std::string_view part, SetLabels& lab,
           ErrMsg& err)
{
    // The lower-case parts come before the table checks because numLists is all they use, so
    // stepping over a labelling needs no tables.
    if (part == "t") {
        std::array<std::byte, 8> head{};
        int code = 0;
        const ReadStatus st = detail::readPrefix(unit, head, code);
        if (st != ReadStatus::Ok) {
            detail::reportRead(unit, st, code, err);
            kRdhse.report(err);
            return;
        }
        lab.numLists = services::getInt32(std::span<const std::byte>(head), 4);
        return;
    }
    if (part == "b") {
        // numLists must come from the top half of this same array, or the file is left at the
        // wrong record.
        if (lab.numLists > 0) {
            skarb(unit, lab.numLists, "    ", services::zvbas1().tfilpb, err);
            if (err.isError()) kRdhse.trace();
        }
        return;
    }
    // topHalf accepts up to 7 arguments and both passes index the tables by argument.
    if (lab.setNames.size() < 7 || !tablesHold(lab)) {
        kRdhse.internal("E-DDSET problem", err);
        return;
    }
    if (part != "T" && part != "B") {
        kRdhse.internal("E-Unexpected HMTORD", err);
        return;
    }
    std::int64_t namesSoFar = 0;
    std::int32_t fixedCount = 0;
    if (part == "T") {
        topHalf(unit, extra, lab, err);
        if (err.isError()) return;
        // Stays 0 when the record announces no set information, since no names are then expected.
        lab.totalNames = 0;
        if (lab.setInfo) {
            argumentPass(unit, sizes, extra, false, lab, namesSoFar, fixedCount, err);
            if (err.isError()) return;
            // The sum of up to 7 sizes may pass 32 bits, so it is counted in 64 and cut to the
            // largest value the field holds.
            lab.totalNames = static_cast<std::int32_t>(std::min<std::int64_t>(namesSoFar, detail::kMaxInt32));
        }
        return;
    }
    lab.listsRead = 0;
    if (lab.setInfo) {
        argumentPass(unit, sizes, extra, true, lab, namesSoFar, fixedCount, err);
        if (err.isError()) return;
        // Both passes must reach the same count. Statuses k, k, e over different sets with sizes
        // 3, 5, 1 give 9 in each.
        if (namesSoFar != lab.totalNames) {
            kRdhse.internal("E-TPSTEL problem", err);
            return;
        }
    }
    // These two tests run without set information as well. Nothing has been read then, so the
    // labelling record must have announced 0 lists and 0 fixed elements.
    services::tsteqi(lab.listsRead, lab.numLists, "E 1 160", err);
    if (kRdhse.checkFailed(err)) return;
    services::tsteqi(fixedCount, lab.numFixed, "E 1 170", err);
    if (err.isError()) kRdhse.report(err);
}

void rdhset(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err)
{
    // With readSwitch 0 sizes and extra go unused, and numLists is the one field of lab that
    // changes.
    rdhse(unit, sizes, extra, readSwitch != 0 ? "T" : "t", lab, err);
    if (err.isError()) services::RoutineTrace{"RDHSET"}.trace();
}

void rdhseb(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err)
{
    rdhse(unit, sizes, extra, readSwitch != 0 ? "B" : "b", lab, err);
    if (err.isError()) services::RoutineTrace{"RDHSEB"}.trace();
}

void rdhase(int unit, const Sizes7& sizes, std::int32_t readSwitch, const HAExtraInfo& extra, SetLabels& lab,
            ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"RDHASE"};
    rdhset(unit, sizes, readSwitch, extra, lab, err);
    // The bottom half must not follow a failed top half: its list count and status letters would
    // belong to some earlier array.
    if (kTrace.failed(err)) return;
    rdhseb(unit, sizes, readSwitch, extra, lab, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace harray
