/*
 * Stores and converts a compact selection of components over variables: one count per variable,
 * plus a shared list holding component numbers just for the variables that are partly chosen. A
 * count of 0 or of the full NCP says everything by itself, so such variables have no list entries.
 * Since the list has no index, readers must go through the variables in order and let a ListWalker
 * keep the place. On this form the code builds complements, moves selections to and from a
 * letter-per-component map, gives positions or flags of components, and prints them. Routines that
 * take an ErrMsg return early once a check has failed, so their outputs may then be partly
 * written.
 */
#include "closure/componentlist.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "harray/arraytext.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Variables, components and list places count from 1, so place 1 is element 0. There is no bounds
// test here; callers must have established the range.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// A variable past the end of the span counts as 0, so a shorter span of counts can be passed.
std::int32_t countOf(std::span<const std::int32_t> a, std::int32_t v)
{
    return static_cast<std::size_t>(v) <= a.size() ? a[at(v)] : 0;
}

// A 64-bit room test reported through incpar (whose words are 32-bit): a
// need past every 32-bit size is shown as the largest.
void roomCheck(std::int64_t needed, std::size_t room, std::string_view name, ErrMsg& err)
{
    if (needed <= static_cast<std::int64_t>(room)) return;
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
    };
    services::incpar(clamp(needed), clamp(static_cast<std::int64_t>(room)), name, err);
}

}  // namespace

bool ComponentList::allocate(std::int32_t nvar, std::int64_t length)
{
    // Entries are numbered by 32-bit list pointers in the files that store
    // them.
    if (nvar < 0 || length < 0 || length > std::numeric_limits<std::int32_t>::max()) return false;
    // Both arrays are obtained in locals and swapped in at the end, so a refused allocation leaves
    // the existing counts and entries as they were.
    std::vector<std::int32_t> c, e;
    if (!services::tryAllocate(c, nvar, 0) || !services::tryAllocate(e, length, 0)) return false;
    counts.swap(c);
    entries.swap(e);
    return true;
}

// Hands out the next variable's entries and moves past them. A count of none or all returns an
// empty span without moving, because such variables have no entries; callers must handle the full
// case themselves.
std::span<const std::int32_t> ListWalker::next(std::int32_t count, std::int32_t ncp)
{
    if (count <= 0 || count >= ncp) return {};
    const auto size = static_cast<std::int64_t>(entries_.size());
    // Both ends are cut to the list, so a list that is too short gives fewer entries rather than a
    // read past its end. With 5 entries, pointer 3 and count 4, the span holds 2 entries, the
    // pointer becomes 7 and short_ is set.
    const std::int64_t from = std::min(pointer_, size);
    const std::int64_t to = std::min(pointer_ + count, size);
    if (pointer_ + count > size) short_ = true;
    pointer_ += count;
    return entries_.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// Copies a selection, cutting to the smallest span involved; lengthOut is the number of entries
// really copied, which can be below lengthIn.
void eqptr(std::int32_t nvar, std::span<const std::int32_t> countsIn, std::int32_t lengthIn,
           std::span<const std::int32_t> listIn, std::span<std::int32_t> countsOut, std::int32_t& lengthOut,
           std::span<std::int32_t> listOut)
{
    const auto nv = std::min({static_cast<std::size_t>(std::max(0, nvar)), countsIn.size(), countsOut.size()});
    std::copy_n(countsIn.begin(), nv, countsOut.begin());
    const auto n = std::min({static_cast<std::size_t>(std::max(0, lengthIn)), listIn.size(), listOut.size()});
    std::copy_n(listIn.begin(), n, listOut.begin());
    lengthOut = static_cast<std::int32_t>(n);
}

// Old list entries stay in place; with all counts 0 and length 0 nothing refers to them.
void zroptr(std::int32_t nvar, std::span<std::int32_t> counts, std::int32_t& length)
{
    std::fill_n(counts.begin(), std::min(static_cast<std::size_t>(std::max(0, nvar)), counts.size()), 0);
    length = 0;
}

// Builds the complement of a selection. With NCP 5 and entries 2, 4, the new count is 3 and the
// new entries are 1, 3, 5. work needs room for the largest partly chosen variable.
void opptr(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> countsIn,
           std::span<const std::int32_t> listIn, std::span<std::int32_t> countsOut, std::int32_t& lengthOut,
           std::span<std::int32_t> listOut, std::span<std::int32_t> work, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"OPPTR"};
    lengthOut = 0;
    ListWalker walker(listIn);
    std::int64_t length = 0;
    for (std::int32_t v = 1; v <= nvar; ++v) {
        const std::int32_t n = ncp[at(v)];
        const std::int32_t count = countsIn[at(v)];
        countsOut[at(v)] = n - count;
        // None becomes all and all becomes none, and neither form has entries, so the count set
        // above is the whole answer.
        if (count == 0 || count == n) continue;
        // A count outside 0 ... NCP or a work array too small for the
        // variable cannot give a complement.
        if (count < 0 || count > n || static_cast<std::size_t>(n) > work.size())
            return kTrace.fail("E-addition check failed", err);
        const auto mine = walker.next(count, n);
        std::fill_n(work.begin(), n, 0);
        // Every entry is tested before it marks: an entry outside the
        // variable would mark another variable's place or memory past the
        // work array.  Such an entry, or a repeated one, leaves more than
        // NCP - count unmarked, which the check below refuses.
        for (std::int32_t c : mine)
            if (c >= 1 && c <= n) work[at(c)] = 1;
        std::int32_t added = 0;
        for (std::int32_t k = 1; k <= n; ++k) {
            if (work[at(k)] != 0) continue;
            ++length;
            roomCheck(length, listOut.size(), "MMLIST", err);
            if (kTrace.failed(err)) return;
            listOut[at(length)] = k;
            ++added;
        }
        lengthOut = static_cast<std::int32_t>(length);
        // Catches bad entries through the number left unmarked: with NCP 5 and entries 2, 2, four
        // components are added where three are due. A list that ran out is refused as well.
        if (added != n - count || walker.shortList()) return kTrace.fail("E-addition check failed", err);
    }
    lengthOut = static_cast<std::int32_t>(length);
}

// Chooses the variables that have exactly one component and that one available. Each is thereby
// chosen in full, which is why the list length is 0. Returns the number of variables chosen.
std::int32_t mcptr(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> available,
                   std::span<std::int32_t> countsOut, std::int32_t& lengthOut)
{
    std::int32_t chosen = 0;
    for (std::int32_t v = 1; v <= nvar; ++v) {
        const bool one = ncp[at(v)] == 1 && available[at(v)] == 1;
        countsOut[at(v)] = one ? 1 : 0;
        if (one) ++chosen;
    }
    lengthOut = 0;
    return chosen;
}

// Writes letter into the map at the chosen components, where start is the map place of the first
// variable's first component. With fill 0 the whole range first gets fallback; any other value
// keeps the letters already there, so selections can be laid over one another.
void ssltc2(int fill, char letter, char fallback, std::span<const std::int32_t> counts,
            std::span<const std::int32_t> list, std::span<const std::int32_t> ncp, std::int64_t total,
            std::int32_t nvar, std::span<char> map, std::int64_t start, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SSLTC2"};
    services::tstlei(start + total - 1, static_cast<std::int64_t>(map.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    // A start below 1 matters just when there is something to write; the test is made before the
    // fill, which would otherwise write ahead of the map.
    if (start < 1 && total > 0) {
        services::tstlei(1, start, "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
    }
    if (fill == 0)
        for (std::int64_t p = start; p < start + total; ++p) map[at(p)] = fallback;
    ListWalker walker(list);
    // p is the place just before the current variable, so component k is at p + k. It must advance
    // by n for unchosen variables too.
    std::int64_t p = start - 1;
    for (std::int32_t v = 1; v <= nvar; ++v) {
        const std::int32_t n = ncp[at(v)];
        const std::int32_t count = counts[at(v)];
        // The components of the variable must lie within the checked range.
        if (p + n > start + total - 1) {
            services::tstlei(p + n, start + total - 1, "E 1 110", err);
            if (kTrace.checkFailed(err)) return;
        }
        if (count == n) {
            for (std::int64_t k = 1; k <= n; ++k) map[at(p + k)] = letter;
        } else if (count > 0) {
            for (std::int32_t c : walker.next(count, n)) {
                if (c < 1 || c > n) {
                    // The upper bound is tested first and the lower one only if that raised no
                    // error, so an entry of 0 is reported by the second call.
                    services::tstlei(c, n, "E 1 120", err);
                    if (!err.isError()) services::tstlei(1, c, "E 1 120", err);
                    if (kTrace.checkFailed(err)) return;
                }
                map[at(p + c)] = letter;
            }
        }
        p += n;
    }
}

void ssltc(char letter, char fallback, std::span<const std::int32_t> counts, std::span<const std::int32_t> list,
           std::span<const std::int32_t> ncp, std::int64_t total, std::int32_t nvar, std::span<char> map,
           std::int64_t start, ErrMsg& err)
{
    ssltc2(0, letter, fallback, counts, list, ncp, total, nvar, map, start, err);
}

// Reads the map back into counts and a list, the reverse of ssltc. The counts are not returned but
// compared with expected, read from expectedOffset + 1 on. Entries go in after listBase, and
// lengthOut leaves listBase out.
void ssctl(char letter, std::int64_t start, std::span<const char> map, std::int32_t nvar,
           std::span<const std::int32_t> ncp, std::int32_t expectedOffset, std::span<const std::int32_t> expected,
           std::string_view roomName, std::int32_t listBase, std::span<std::int32_t> list, std::int32_t& lengthOut,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SSCTL"};
    lengthOut = 0;
    std::int64_t length = 0;
    std::int64_t p = start;
    for (std::int32_t v = 1; v <= nvar; ++v) {
        const std::int32_t n = ncp[at(v)];
        // Skipped because the uniformity test below reads range[0], which an empty range does not
        // have.
        if (n <= 0) continue;
        services::tstlei(p + n - 1, static_cast<std::int64_t>(map.size()), "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
        const auto range = map.subspan(at(p), static_cast<std::size_t>(n));
        std::int32_t count = 0;
        // A uniform range gives no entries, keeping the rule that only partly chosen variables are
        // listed. For letter x, "xxx" gives count 3 and no entries, while "xnx" gives count 2 and
        // entries 1, 3.
        if (std::all_of(range.begin(), range.end(), [&](char c) { return c == range[0]; })) {
            count = range[0] == letter ? n : 0;
        } else {
            for (std::int32_t k = 1; k <= n; ++k) {
                if (range[at(k)] != letter) continue;
                ++length;
                roomCheck(listBase + length, list.size(), roomName, err);
                if (kTrace.failed(err)) return;
                list[at(listBase + length)] = k;
                ++count;
            }
            lengthOut = static_cast<std::int32_t>(length);
        }
        if (count != countOf(expected, expectedOffset + v)) return kTrace.internal("E-Count mismatch", err);
        p += n;
    }
    lengthOut = static_cast<std::int32_t>(length);
}

// Gives for each component its place among the variable's chosen ones, or 0 if not chosen. With
// NCP 4 and entries 3, 1, positions becomes 2, 0, 1, 0. A count above NCP leaves positions
// untouched.
void cntpos(std::int32_t ncp, std::int32_t count, ListWalker& walker, std::span<std::int32_t> positions)
{
    if (count > ncp) return;
    if (count == ncp) {
        for (std::int32_t k = 1; k <= ncp; ++k) positions[at(k)] = k;
        return;
    }
    std::fill_n(positions.begin(), std::max(0, ncp), 0);
    std::int32_t place = 0;
    for (std::int32_t c : walker.next(count, ncp)) {
        // Counted before the range test, so an entry out of range still uses up its place and
        // later places agree with the list.
        ++place;
        if (c >= 1 && c <= ncp) positions[at(c)] = place;
    }
}

// Sets value at the chosen components and leaves other marks alone, so calls can be layered;
// clearing is up to the caller.
void vlset(std::int32_t ncp, std::int32_t count, std::int32_t value, ListWalker& walker,
           std::span<std::int32_t> marks)
{
    if (count > ncp) return;
    if (count == ncp) {
        std::fill_n(marks.begin(), std::max(0, ncp), value);
        return;
    }
    for (std::int32_t c : walker.next(count, ncp))
        if (c >= 1 && c <= ncp) marks[at(c)] = value;
}

// Flags each component of the first selection with 1 if it is also in the second and 0 if not. The
// second must lie within the first: variables absent from the first are passed over without moving
// walk2, and a component found only in the second would get a flag too.
void sbset(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> counts1,
           std::span<const std::int32_t> list1, std::span<const std::int32_t> counts2,
           std::span<const std::int32_t> list2, std::span<std::int32_t> flags, std::int32_t& nflags,
           std::int32_t& ones, std::span<std::int32_t> work, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SBSET"};
    nflags = 0;
    ones = 0;
    ListWalker walk1(list1);
    ListWalker walk2(list2);
    for (std::int32_t v = 1; v <= nvar; ++v) {
        const std::int32_t n = ncp[at(v)];
        if (counts1[at(v)] <= 0) continue;
        services::tstlei(n, static_cast<std::int64_t>(work.size()), "E 3 110", err);
        if (kTrace.checkFailed(err)) return;
        std::fill_n(work.begin(), std::max(0, n), 0);
        vlset(n, counts1[at(v)], -1, walk1, work);
        // Must follow the -1 pass, since it overwrites it. With NCP 4, first entries 1, 2, 4 and
        // second entry 2, work is -1, 1, 0, -1, giving flags 0, 1, 0 and ones 1.
        vlset(n, counts2[at(v)], 1, walk2, work);
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::int32_t mark = work[at(k)];
            if (mark == 0) continue;
            services::tstlei(std::int64_t{nflags} + 1, static_cast<std::int64_t>(flags.size()), "E 3 120", err);
            if (kTrace.checkFailed(err)) return;
            ++nflags;
            flags[at(nflags)] = mark == 1 ? 1 : 0;
            if (mark == 1) ++ones;
        }
    }
}

// Prints n entries over as many lines as needed. Each pass offers what remains and goes on from
// the number that fitted, with the width held within 1 to 200.
void prcmp(int unit, std::span<const std::int32_t> list, std::int32_t n, std::int32_t start, std::int32_t width,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PRCMP"};
    const std::int32_t w = std::clamp(width, 1, 200);
    std::int32_t done = 0;
    while (done < n) {
        std::string line(static_cast<std::size_t>(w), ' ');
        std::int32_t used = 0;
        std::int32_t shown = 0;
        harray::prcmpc(list, n - done, start + done, line, used, shown, err);
        if (kTrace.failed(err)) return;
        // Without progress, done would stay the same and the loop would not end.
        if (shown < 1) return kTrace.fail("E-No room to write next part", err);
        services::zvtog("u", unit, " %s", R"(\x)", R"(\x)", line.substr(0, static_cast<std::size_t>(used)), " ", " ", 0,
                        0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        done += shown;
    }
}

}  // namespace closure
