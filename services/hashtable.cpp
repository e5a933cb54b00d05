/*
 * Keeps one run-wide slot table and looks names up in it by linear probing. The search takes the
 * table as const and never enters a name: on status 0 the caller has to store the name's position
 * at the returned slot itself. Length and array travel separately, so the functions that create or
 * free the table update both.
 */
#include "services/hashtable.hpp"

#include <algorithm>
#include <limits>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace services {

DupNameHash& dupNameHash()
{
    static DupNameHash table;
    return table;
}

namespace {

const bool hashReset = registerReset([] {
    dupNameHash().hashtable.deallocate();
    dupNameHash().lenhashtable = 0;
});

}  // namespace

void allhst(std::string_view action, std::int64_t size, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLHST", "dp"};
    DupNameHash& h = dupNameHash();
    // A size of 0 or less becomes 1 slot, and a size above 2147483647 is cut to that.
    const std::int64_t slots = std::clamp<std::int64_t>(size, 1, std::numeric_limits<std::int32_t>::max());
    allocateGroup(kAllocator, action, err, groupArray(h.hashtable, nullptr, slots, -1));
    // After a failure the length drops to 0 only if the array is gone; a table that survived the
    // failed call keeps its length.
    if (!err.isError()) h.lenhashtable = h.hashtable.size();
    else if (!h.hashtable.allocated()) h.lenhashtable = 0;
}

std::uint32_t elfHash(std::string_view text)
{
    // From the last significant character back to the first; an all-blank
    // (or empty) key hashes as one blank.
    std::string_view key = stripTrailing(text);
    if (key.empty()) key = " ";
    std::uint32_t h = 0;
    for (std::size_t i = key.size(); i-- > 0;) {
        // For "AB": 'B' gives 66, then 'A' gives 66 * 16 + 65 = 1121. The top four bits are folded
        // down and cleared each round, so the next shift loses nothing.
        h = (h << 4) + static_cast<unsigned char>(key[i]);
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

void zvelfhsh(std::string_view key, std::int64_t n, std::int64_t& h, ErrMsg& err)
{
    if (n < 1) {
        RoutineTrace{"ZVELFHSH"}.internal("E-Hash table length below 1", err);
        return;
    }
    // With n = 100, "AB" gives 1121 mod 100 + 1 = slot 22.
    h = static_cast<std::int64_t>(elfHash(key) % static_cast<std::uint64_t>(n)) + 1;
}

void zvhashpr(std::string_view name, std::span<const std::string> names, std::int64_t nnames,
              int ignoreCase, const FArray<std::int32_t>& hashtable, std::int64_t lenhashtable,
              std::int64_t& result, int& status, std::int64_t& probes, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVHASHPR"};
    const std::string key = ignoreCase != 0 ? upperAscii(stripTrailing(name))
                                            : std::string(stripTrailing(name));
    // A position is usable only when the caller's list really holds it.
    const std::int64_t known = std::min<std::int64_t>(nnames, static_cast<std::int64_t>(names.size()));

    std::int64_t inx = 0;
    // A length below 1 leaves inx at 0, which the next test reports.
    if (lenhashtable >= 1) zvelfhsh(key, lenhashtable, inx, err);
    if (inx < 1 || inx > lenhashtable || lenhashtable > hashtable.size()) {
        kTrace.internal("E-Inx out of range", err);
        return;
    }

    std::int64_t slot = inx;
    for (;;) {
        const std::int32_t q = hashtable.flat(slot);
        // An empty slot ends the search, so resetting a single entry to -1 would hide names stored
        // further along its probe path.
        if (q == -1) {
            status = 0;
            result = slot;
            return;
        }
        if (q < 1 || q > known) {
            kTrace.internal("E-Q out of range", err);
            return;
        }
        const std::string_view other = names[static_cast<std::size_t>(q - 1)];
        const bool same = ignoreCase != 0 ? equalTrimmedNoCase(key, other) : equalTrimmed(key, other);
        if (same) {
            status = 1;
            result = q;
            return;
        }
        slot = slot == lenhashtable ? 1 : slot + 1;
        // With 5 slots and a start at 4, the order is 4, 5, 1, 2, 3; returning to 4 proves no slot
        // is free. Result and status stay unset.
        if (slot == inx) {
            kTrace.internal("E-Hash table full", err);
            return;
        }
        // Adds to the caller's running total, which is not zeroed here.
        ++probes;
    }
}

void dallhst(ErrMsg& /*err*/)
{
    DupNameHash& h = dupNameHash();
    if (h.hashtable.allocated()) h.hashtable.deallocate();
    h.lenhashtable = 0;
}

}  // namespace services
