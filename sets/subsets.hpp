// Subset statements: the mapping of a subset's small set into its big set,
// found element by element, from element numbers at a header of a data
// file, or as the complement of another subset through a chain; and the
// offset of a subset between intertemporal sets.
//
// Caller "pq": the routine reads the statement's type record itself; "hs":
// the caller has read it (and, for extra statements, the header record).
// Every routine reads past the statement's records whether it is due or
// not, so the file stays at the next statement.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace sets {

// Reads the header record of an extra subset statement; with stepBack
// nonzero steps back over it, so that it is read again later.
void pqrssi(int unit, int stepBack, std::int32_t& ssno, char& settp, std::int32_t& smallSet, char& kind,
            services::ErrMsg& err);

// Reads the statement of a subset between non-intertemporal sets and makes
// its mapping into the big set.
void pqniss(std::string_view caller, int axsun, std::int32_t expectedSsno, services::ErrMsg& err);
// Subset between intertemporal sets: the offset SSIOS.
void pqiss(std::string_view caller, int axsun, std::int32_t expectedSsno, services::ErrMsg& err);
// Complement subset ssno whose small set is smallSet.
void pqssc(std::string_view caller, int axsun, std::int32_t ssno, std::int32_t smallSet, services::ErrMsg& err);

// Mapping by element names: dest(i) = the position in big of element i of
// small (the first match in big's order, names compared without regard to
// case and trailing blanks).  dest has room entries.
void pqssel(std::int32_t smallSet, std::int32_t bigSet, std::int32_t room, std::span<std::int32_t> dest,
            services::ErrMsg& err);

// Mapping by element numbers read at header of logical file fileNo:
// count numbers (a count by 1 or 1 by count array), each from 1 to bound,
// all different.
void pqssen(std::int32_t fileNo, std::string_view header, std::int32_t count, std::int32_t bound,
            std::int32_t room, std::span<std::int32_t> dest, services::ErrMsg& err);

// Gives subset ssno, whose small set is smallSet, its mapping room in SSMP
// when it has none yet: the next free entries (NSSMP of block pqtpsi
// advances by the small set's size) and SSMP grown to hold them.
void reserveSubsetRoom(std::int32_t ssno, std::int32_t smallSet, services::ErrMsg& err);

}  // namespace sets
