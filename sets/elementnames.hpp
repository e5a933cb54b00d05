// The stages of a set statement that produce or test element names one by
// one: names read from a header of a data file (the header's size first,
// then the names), names generated for an intertemporal set, and the names
// of a set made equal to another.  Each works on set setno of the set
// table and the element store, with the items of its set record.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"
#include "tables/statementrecords.hpp"

namespace sets {

// Makes the element store hold at least `need` names (keeping them).
[[nodiscard]] bool growElementStore(std::int64_t need, services::ErrMsg& err);

// Attaches the record's file to the read unit and finds the number of names
// nf at its header; for a size found on the file ("e") the set's size
// becomes nf, unless there are more names than the set's room allows.
void headerSize(const tables::SetRecord& r, std::int32_t setno, std::int32_t& nf, services::ErrMsg& err);

// Reads the nf names from ELAD(setno) on and tests them: their number, no
// blank name, the strict name style when SERZQD is 1, no repeated name
// (ignoring case).
void namesRead(const tables::SetRecord& r, std::int32_t setno, std::int32_t nf, services::ErrMsg& err);

// The names stem[index] (or stem index for large sets) for indices first,
// first + 1, ...; STIST(setno) = first.
void generatedNames(const tables::SetRecord& r, std::int32_t setno, std::int64_t first, services::ErrMsg& err);

// The names of OPSET1, without the brackets of intertemporal names when a
// non-intertemporal set is made equal to an intertemporal one.
void convertedCopy(const tables::SetRecord& r, std::int32_t setno, services::ErrMsg& err);

}  // namespace sets
