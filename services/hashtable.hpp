// The duplicate-name hash table: open addressing over the positions of names
// in a caller's list, used to find duplicates among many names in linear
// time.  A slot holds -1 (empty) or the 1-based position of a name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace services {

// The run-wide table and its number of slots.
struct DupNameHash {
    FArray<std::int32_t> hashtable;
    std::int64_t lenhashtable = 0;
};
DupNameHash& dupNameHash();

// Action "p" creates the table with `size` slots (at least 1), every slot -1;
// "d" frees it and creates it again at the new size (a "d" without a table
// is the deallocation failure with code 1).  Creating it while it exists,
// or without memory, is the allocation error (status 5014); any other
// action is the internal error "E-Unexpected ACTION".
void allhst(std::string_view action, std::int64_t size, ErrMsg& err);

// The ELF hash of a key, taking its characters from the last significant
// one back to the first; an all-blank key hashes as one blank.
std::uint32_t elfHash(std::string_view text);
// h := (the hash mod n) + 1, a slot in 1..n.
void zvelfhsh(std::string_view key, std::int64_t n, std::int64_t& h, ErrMsg& err);

// Searches the table for name among names(1..nnames).  The first slot is
// zvelfhsh of the trimmed name (in capitals when ignoreCase != 0); slots are
// probed one further each time, wrapping round.
//   status 0: not there; result is the empty slot that ends the search.
//   status 1: equal to name p; result is p.
// Each occupied slot passed over adds 1 to probes (not the one that finds
// the table full).  Internal errors: "E-Inx out of
// range", "E-Q out of range" (a slot holding a position outside the names),
// "E-Hash table full".
void zvhashpr(std::string_view name, std::span<const std::string> names, std::int64_t nnames,
              int ignoreCase, const FArray<std::int32_t>& hashtable, std::int64_t lenhashtable,
              std::int64_t& result, int& status, std::int64_t& probes, ErrMsg& err);

// Frees the table when it exists; otherwise does nothing.
void dallhst(ErrMsg& err);

}  // namespace services
