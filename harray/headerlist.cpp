/*
 * Walks a Header Array file to count or collect its headers, looks for headers that differ at most
 * in letter case, and closes a newly written file according to the result. One walking helper
 * serves both listing routines and hands each header to a callback. On closing, the headers come
 * from the notes made during writing where these exist, otherwise from a walk, and pass through
 * the duplicate check before the file is closed. If duplicates turn up, the run's policy decides
 * whether closing goes on normally or the run fails. The unit's Header Array mark is cleared last,
 * after a normal close.
 */
#include "harray/headerlist.hpp"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "harray/core/records.hpp"
#include "harray/headersearch.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"

namespace harray {

namespace {

// Width of a list entry, equal to that of a full version-2 header.
constexpr std::size_t kEntry = 40;

// Calls fn(header) for every header of the file, in file order, from the
// start; the file is rewound before and after.
template <class F>
void eachHeader(const services::RoutineTrace& trace, int unit, bool longHeaders, F&& fn, ErrMsg& err)
{
    services::zvrew(unit, err);
    if (trace.failed(err)) return;
    // The search fills the string within the size it already has, so this width decides how much
    // of a long header survives.
    std::string header = services::blanks(kEntry);
    for (;;) {
        std::int32_t headerFound = 0;
        std::int32_t back = 0;
        std::int32_t atEnd = 0;
        // With long headers off, a version-2 header of more than 4 significant characters is an
        // error, not a shortened entry.
        getnextheaderon4bfile(unit, longHeaders ? 1 : 0, headerFound, header, back, atEnd, err);
        if (trace.failed(err)) return;
        if (atEnd != 0) break;
        if (headerFound == 0) continue;
        // A callback that returns false must have put its error in err; the file is then left
        // where the walk stopped, without the closing rewind.
        if (!fn(header)) return;
    }
    services::zvrew(unit, err);
    if (err.isError()) trace.trace();
}

}  // namespace

void lsthd2(int unit, std::int32_t countOnly, std::int32_t capacity, std::string_view capacityName,
            std::span<std::string> list, std::int32_t& count, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"LSTHD2"};
    const bool storing = countOnly == 0;
    // The first entry stands for the width of them all. An empty list, as may be passed for
    // counting, is taken as 40 wide so that long headers are accepted.
    const std::size_t width = list.empty() ? kEntry : list.front().size();
    if (storing && width < kEntry) {
        kTrace.internal("E-Strings in HEAD() array may be too short", err);
        return;
    }
    // The smaller of the two limits holds: capacity 100 with a list of 60 gives room for 60, and a
    // negative capacity gives none.
    const auto room = static_cast<std::int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(capacity, 0)), list.size()));
    count = 0;
    eachHeader(
        kTrace, unit, width >= kEntry,
        [&](const std::string& header) {
            // The count goes up before incpar sees it, and the header is stored after that test,
            // at position count - 1. An error from incpar ends the walk with this header counted
            // but not stored.
            ++count;
            if (!storing) return true;
            services::incpar(count, room, capacityName, err);
            if (kTrace.failed(err)) return false;
            services::assign(list[static_cast<std::size_t>(count - 1)], header);
            return true;
        },
        err);
}

// Unlike lsthd2 it has no capacity to exceed, as the vector grows with the file. Running out of
// memory becomes an error in err, and the headers gathered until then stay in the vector.
void listHeaders(int unit, std::vector<std::string>& headers, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"LSTHD2"};
    headers.clear();
    eachHeader(
        kTrace, unit, true,
        [&](const std::string& header) {
            try {
                headers.push_back(header);
            } catch (const std::bad_alloc&) {
                kTrace.noMemory(err);
                return false;
            }
            return true;
        },
        err);
}

void duphd(std::int32_t count, std::span<const std::string> list, std::int32_t& noDuplicates, ErrMsg& err)
{
    noDuplicates = 1;
    // A count beyond the list is cut to its size and a negative one to 0; fewer than two entries
    // cannot clash.
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(list.size())));
    if (n < 2) return;
    // Entries equal apart from letter case share a key; each key keeps the
    // positions of its entries in file order, so the report comes out in
    // the order of a pairwise scan without its cost.
    std::unordered_map<std::string, std::vector<std::int32_t>> groups;
    std::vector<std::string> keys(n);
    try {
        groups.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = services::upperAscii(list[i]);
            groups[keys[i]].push_back(static_cast<std::int32_t>(i + 1));
        }
    } catch (const std::bad_alloc&) {
        services::RoutineTrace{"DUPHD"}.noMemory(err);
        return;
    }
    // Reports a group when its first member comes up. For ABCD, XY, abcd the key ABCD holds
    // positions 1 and 3: entry 1 prints both, and entry 3 is passed over because the group's front
    // is 1.
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::int32_t>& where = groups[keys[i]];
        if (where.size() < 2 || where.front() != static_cast<std::int32_t>(i + 1)) continue;
        // Until the first group is found noDuplicates is still 1, so the warning heading is
        // printed and counted once however many groups follow.
        if (noDuplicates == 1) {
            detail::say(R"(\n \%\%WARNING.   This Header Array file contains two or more)",
                        R"(\n  different arrays with headers which are identical (apart)");
            detail::say(R"(   from possible differences between upper and lower case)", R"(\n    letters).)");
            detail::say(R"(\n NOTE that a Header Array file should not contain two such)",
                        R"(\n  headers because results of reading data from such a file)");
            detail::say(R"(   are unpredictable.)", R"(\n\n Details of such duplicate headers are displayed below.)");
            services::zvwrnAdd(1);
            // clnwhf tests err before it looks at noDuplicates, so it depends on this W- message
            // not counting as an error.
            err.set("W-Duplicate headers");
            noDuplicates = 0;
        }
        detail::say(R"(\n\n **** Below are details %s)", {}, "of two (or more) identical headers. ***");
        detail::say(R"(\n   POSITION ON FILE        HEADER\n)");
        for (std::int32_t pos : where)
            detail::say("       %i                  %s", {}, list[static_cast<std::size_t>(pos - 1)], {}, pos);
    }
    if (noDuplicates == 0) detail::say(R"(**** END OF WARNING about duplicate headers.  ********\n)");
}

void clnwhf(int unit, std::string_view status, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"CLNWHF"};
    // A file about to be deleted needs no duplicate check, so its headers are not gathered.
    if (status.size() == 6 && services::equalTrimmedNoCase(status, "delete")) {
        services::clseq(unit, "delete", err);
        if (err.isError()) kTrace.trace();
        return;
    }
    // A file this run wrote from its start is not read back: its headers
    // are those noted as they were written.
    std::vector<std::string> headers;
    std::int32_t isHA = 0;
    // Kept apart from err: if the mark cannot be read, the file is simply walked instead.
    ErrMsg markErr;
    services::getzvishafile(unit, isHA, markErr);
    if (isHA == 1 && !markErr.isError() && detail::writtenHeaders(unit, headers)) {
        // What the walk over the file would leave: the blank label of the
        // last data-type record read, and the end of the file as the last
        // failed file operation.
        if (!headers.empty()) services::zvbas1().tfilpb = "    ";
        services::assign(services::zvbas1().iomsgstring, services::ioStatusOf(services::kEndOfFile).message);
    } else {
        listHeaders(unit, headers, err);
        if (kTrace.failed(err)) return;
    }
    // Dropped once the list has been taken, so that these notes cannot be mistaken for those of a
    // later file on the same unit.
    detail::forgetWrittenHeaders(unit);
    std::int32_t noDuplicates = 1;
    duphd(static_cast<std::int32_t>(headers.size()), headers, noDuplicates, err);
    if (kTrace.failed(err)) return;
    const std::string closeStatus = services::lowerAscii(services::trimmedView(status));
    if (noDuplicates == 0) {
        // A separate message, so that trouble in showing the file name does not replace the
        // outcome of the duplicate check.
        ErrMsg shown;
        services::zviefn(0, unit, "Headers above are on file", shown);
        std::string policy = " ";
        std::string occurred = "y";
        ErrMsg answer;
        services::zvdphs("o", policy, occurred, unit, answer);
        // This answer makes duplicates fatal. The policy then settles the fate of the file alone:
        // 'k' keeps it, anything else deletes it, and the run fails either way.
        if (answer.trimmed() == "E-Duplicate headers") {
            err = answer;
            const bool keep = policy == "k";
            services::zvtowe("t", 0, "x",
                             keep ? "This new Header Array file kept despite the above errors."
                                  : "This new Header Array file deleted because of the above errors.");
            std::string name;
            // The name must be fetched while the unit is still connected, since it is needed after
            // the close.
            std::string access;
            (void)services::inquireUnit(unit, name, access);
            services::clseq(unit, keep ? "keep" : "delete", err);
            // The run fails here, and a failed run's staged file would go as
            // incomplete: kept, it takes a failed run's name now, and the
            // line says which (a numbered one is said by the staging).
            if (keep && services::isStagedFile(name)) {
                const std::string at = services::keepStagedAsFailed(name);
                if (!at.empty() && !at.starts_with(name + ".failed-"))
                    services::zvtowe("t", 0, "x", " (This failed run's new file '" + name + "' is kept as '" + at + "'.)");
            }
            kTrace.trace();
            return;
        }
        // Some other failure in finding the policy: the file is closed with the status asked for.
        // An error already in err wins, while the duplicate warning gives way to the answer.
        if (answer.isError()) {
            if (!err.isError()) err = answer;
            services::clseq(unit, closeStatus, err);
            kTrace.trace();
            return;
        }
    }
    services::clseq(unit, closeStatus, err);
    if (kTrace.failed(err)) return;
    // Done after the close has succeeded, so that the next file on this unit does not inherit the
    // mark.
    services::setzvishafile(unit, 0, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace harray
